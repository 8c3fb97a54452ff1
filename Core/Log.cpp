/*
 * Keeps the single diagnostic log. Its sink is set only when KORDAVAN_LOG starts with a character
 * other than '0', and then writes each message to stderr as UTF-8, ending it with a newline.
 * Formatting measures the text first, then fills a buffer of exactly that size.
 */
#include "Core/Log.h"

#include "Platform/TextCodec.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

CPLog::CPLog() {
  // A debug run may switch the log on to stderr.
  const char* env = std::getenv("KORDAVAN_LOG");
  if (env != nullptr && env[0] != '\0' && env[0] != '0') {
    sink = [](int, const std::string& text) {
      // The game's texts are code page 1251; terminals speak UTF-8.
      std::fputs(Cp1251ToUtf8(text).c_str(), stderr);
      if (text.empty() || text.back() != '\n') {
        std::fputc('\n', stderr);
      }
    };
  }
}

CPLog& CPLog::GetInstance() {
  static CPLog instance;
  return instance;
}

void CPLog::Print(int level, const char* format, ...) {
  if (!sink) {
    return;
  }
  va_list args;
  va_start(args, format);
  PrintV(level, format, args);
  va_end(args);
}

void CPLog::PrintV(int level, const char* format, va_list args) {
  if (!sink) {
    return;
  }
  va_list copy;
  // Measuring uses up a va_list, so it walks a copy and leaves args for the real formatting.
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length < 0) {
    return;
  }
  // The extra byte is for vsnprintf's terminator: a length of 5 needs 6 bytes.
  std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(buffer.data(), buffer.size(), format, args);
  sink(level, std::string(buffer.data(), static_cast<size_t>(length)));
}

CPLog::Sink CPLog::SetSink(Sink newSink) {
  Sink old = std::move(sink);
  sink = std::move(newSink);
  return old;
}

void ReportFailure(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // stderr and the log each need their own walk of the arguments.
  va_copy(copy, args);
  std::fputs("Kordavan: ", stderr);
  std::vfprintf(stderr, format, copy);
  va_end(copy);
  CPLog::GetInstance().PrintV(0, format, args);
  va_end(args);
}
