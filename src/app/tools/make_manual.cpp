// Writes the command line's table where people read it: into the manual
// page at build time, and into the README's synopsis, which a test holds to
// the table.
//   make_manual man TEMPLATE OUT      the page, its marker lines filled in
//   make_manual readme README         exit 1 and the block wanted, if it differs
//   make_manual readme --write README the block put in place
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "app/CommandLine.h"
#include "app/Settings.h"

namespace {

// Both markers stay in the README. Only the text between them is compared or replaced, so a later
// run finds its place again.
constexpr std::string_view kBegin = "<!-- options:begin -->";
constexpr std::string_view kEnd = "<!-- options:end -->";

bool readFile(const std::string& path, std::string& text) {
  // Binary mode keeps line endings as they are stored, so the README's text outside the block goes
  // back byte for byte.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return !in.bad();
}

bool writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes the buffer, and a full disk may show only then, so the stream is tested after
  // it. A failed open also leaves the stream false.
  out.close();
  return static_cast<bool>(out);
}

int man(const std::string& templatePath, const std::string& outPath) {
  std::string text;
  if (!readFile(templatePath, text)) {
    std::cerr << "make_manual: cannot read " << templatePath << "\n";
    return 1;
  }
  std::istringstream lines(text);
  std::string out;
  std::string line;
  // The page is built whole in memory, so an unreadable template leaves the old output untouched.
  // Since getline drops the newline, copied lines get it back, while generated text is appended
  // exactly as returned.
  while (std::getline(lines, line)) {
    // The whole line must match: a marker with a trailing space or carriage return is copied
    // through as ordinary text.
    if (line == ".\\\" @synopsis")
      out += vokar::manualSynopsis();
    else if (line == ".\\\" @options")
      out += vokar::manualOptions();
    else if (line == ".\\\" @keys")
      out += vokar::manualKeys();
    else if (line == ".\\\" @settings")
      out += vokar::manualSettings();
    else if (line == ".\\\" @exit-status")
      out += vokar::manualExitStatus();
    else
      out += line + "\n";
  }
  if (!writeFile(outPath, out)) {
    std::cerr << "make_manual: cannot write " << outPath << "\n";
    return 1;
  }
  return 0;
}

int readme(const std::string& path, bool write) {
  std::string text;
  if (!readFile(path, text)) {
    std::cerr << "make_manual: cannot read " << path << "\n";
    return 1;
  }
  const auto begin = text.find(kBegin);
  const auto end = text.find(kEnd);
  // An end marker ahead of the begin marker is refused, since the unsigned length end - from would
  // wrap round.
  if (begin == std::string::npos || end == std::string::npos || end < begin) {
    std::cerr << path << ": no " << kBegin << " ... " << kEnd << " around the options\n";
    return 1;
  }
  const std::size_t from = begin + kBegin.size();
  const std::string wanted = "\n\n" + vokar::readmeSynopsis() + "\n";
  // A block that already matches ends here in write mode too, so the file is not rewritten
  // needlessly.
  if (text.compare(from, end - from, wanted) == 0) return 0;
  if (write) {
    text.replace(from, end - from, wanted);
    return writeFile(path, text) ? 0 : 1;
  }
  std::cerr << path << ": the options between " << kBegin << " and " << kEnd
            << " differ from the program's table; they should read:\n"
            << vokar::readmeSynopsis() << "(make_manual readme --write " << path
            << " puts them in)\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view what = argc > 1 ? argv[1] : "";
  if (what == "man" && argc == 4) return man(argv[2], argv[3]);
  if (what == "readme" && argc == 3) return readme(argv[2], false);
  if (what == "readme" && argc == 4 && std::string_view(argv[2]) == "--write")
    return readme(argv[3], true);
  std::cerr << "usage: make_manual man TEMPLATE OUT | readme [--write] README\n";
  // Status 2 tells a wrong call from the 1 of a failed read or write or a README that differs.
  return 2;
}
