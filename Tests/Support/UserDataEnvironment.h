#pragma once
// The global data's environment with the documents folder of a test's own folder, so the user-data
// folder (and the save folder, the desync folder...) lies inside it.

#include "GameEngine/Common/INI/GlobalData.h"
#include "Tests/Support/TempFolder.h"

namespace Tests {

inline GlobalDataEnvironment userDataEnvironment(const TempFolder& documents)
{
    GlobalDataEnvironment values;
    values.commandLine = {"Orvane"};
    values.documentsFolder = documents.path();
    return values;
}

} // namespace Tests
