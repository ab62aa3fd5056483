#include "GameEngine/Network/PortMapper/FirewallReport.h"

std::vector<std::string> buildFirewallReport()
{
    // The firewall policy and the registered security products are Windows component services;
    // without them the report is the line the Windows build gives when they cannot be loaded.
    return {"security software: COM not available"};
}
