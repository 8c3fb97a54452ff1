#pragma once
// Names of models, frame files, animations, textures and effects come from
// scripts and data files and become paths under Data. A name that would
// leave its folder (absolute, with a drive, with a ".." component) is
// refused and treated like a missing file, so the usual substitute shows.
#include <string>

// True when the name may be opened under its folder. A refused name is
// logged the first time it is seen (what: the kind of file, for the line);
// an empty name is simply missing and logs nothing.
bool AcceptDataFileName(const std::string& name, const char* what);
