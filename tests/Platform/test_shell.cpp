// The web-link file: which line holds the link, and which links the program
// hands on to the desktop.
#include <gtest/gtest.h>

#include <string>

#include "Platform/Shell.h"
#include "TestSupport.h"

namespace {

// The link is taken from a URL= line, whatever the key's case, with trailing space and CR trimmed.
// Otherwise it is the first non-empty line, unless that line is a section header. An empty URL=
// gives an empty link.
TEST(Shell, TheLinkIsTheUrlLineOrABareFirstLine) {
  ScratchFolder folder;
  const struct {
    const char* file;
    const char* link;
  } cases[] = {
      {"[InternetShortcut]\r\nURL=http://example.org/\r\n", "http://example.org/"},
      {"[InternetShortcut]\r\nIconIndex=0\r\nurl=https://example.org/a?b=c \r\n", "https://example.org/a?b=c"},
      {"\r\nhttps://example.org/\r\n", "https://example.org/"},
      {"[InternetShortcut]\r\n", ""},
      {"", ""},
      {"URL=\r\n", ""},
  };
  for (const auto& c : cases) {
    // Every case overwrites the same file, so each read sees only that case's text.
    folder.WriteFile("play.url", c.file);
    EXPECT_EQ(ReadUrlFile("play.url"), c.link) << c.file;
  }
  EXPECT_EQ(ReadUrlFile("missing.url"), "");
}

// The scheme check ignores case. A link with a space or tab inside it is refused too, even with a
// good scheme.
TEST(Shell, OnlyHttpAndHttpsLinksAreWebLinks) {
  const struct {
    const char* url;
    bool web;
  } cases[] = {
      {"http://example.org/", true},
      {"HTTPS://example.org/path", true},
      {"file:///etc/passwd", false},
      {"/usr/bin/xterm", false},
      {"javascript:alert(1)", false},
      {"smb://host/share", false},
      {"http://example.org/ --help", false},
      {"http://example.org/\tx", false},
      {"httpx://example.org/", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsWebLink(c.url), c.web) << c.url;
  }
}

}  // namespace
