// OrvaneEinrichtung: finds the user's installations of the two games and copies their data.
#include "Tools/Setup/Gtk/GtkSetupUi.h"
#include "Tools/Setup/SetupEntry.h"

#include <iostream>

int main(int argc, char** argv)
{
    const int exitCode = orvsetup::runSetup(argc, argv, orvsetup::runWindowMode);
    std::cout.flush();
    return exitCode;
}
