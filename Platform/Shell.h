#pragma once
#include <string>

// The link a web-link file holds: the value of its "URL=" line, or, in a
// file of a bare link, its first line. Empty when it holds none or cannot be
// read.
std::string ReadUrlFile(const std::string& path);

// True for an http or https link with no blanks or control characters: the
// only kind the program hands on.
bool IsWebLink(const std::string& url);

// Hands a web link to the desktop's opener, without a shell. Nothing happens
// without a display, in test runs, or for anything but a web link.
void OpenUrl(const std::string& url);
