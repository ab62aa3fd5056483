#pragma once
// Build and version identity.

// True in the expansion program (OrvaneTC), false in the base game program (Orvane). Defined by
// the program's build-identity library (BuildIdentityExpansion or BuildIdentityBase).
bool isExpansionBuild();
