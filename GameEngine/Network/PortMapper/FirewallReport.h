#pragma once
// Lines of plain English for the port mapper's log about what on this computer may drop incoming
// datagrams: the system firewall's state and its rules for this program, and the security products
// the system knows. Only reads. This platform offers neither query, so the report says so in one line.

#include <string>
#include <vector>

std::vector<std::string> buildFirewallReport();
