#pragma once
#include <string>

// Reads the first http(s) link from a web-link file ("URL=..." line, or a
// bare link) and hands it to the desktop's opener, without a shell. Nothing
// happens without a display, in test runs, or when the file holds no link.
void OpenUrlFromFile(const std::string& path);

// The link a web-link file holds, or empty when it holds no http(s) link.
std::string ReadUrlFile(const std::string& path);
