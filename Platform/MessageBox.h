#pragma once
#include <string>

// Shows an error box when a desktop is there to show it on (never in test
// runs, where it could wait forever) and always writes the text to stderr.
void ShowErrorBox(const std::string& caption, const std::string& text);
