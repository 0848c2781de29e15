// The docs a newcomer reads against what the program accepts: every option of `honkhaul --help`
// in README.md's Play section, and every driver command in docs/automation.md.

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/driver.h"
#include "app/options.h"

namespace {

std::string readSourceFile(const std::string& path) {
  std::ifstream in(std::string(HH_SOURCE_DIR) + "/" + path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The lines of `text` from the heading `heading` to the next heading of the same level.
std::string section(const std::string& text, const std::string& heading) {
  const size_t start = text.find("\n" + heading + "\n");
  if (start == std::string::npos) return {};
  const std::string level = heading.substr(0, heading.find(' ') + 1);
  const size_t end = text.find("\n" + level, start + heading.size() + 1);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The option that a line names right after `prefix` ("--seed" of "- `--seed N`: ..."), if any.
std::string optionAfter(const std::string& line, const std::string& prefix) {
  if (line.rfind(prefix + "--", 0) != 0) return {};
  size_t end = prefix.size() + 2;
  while (end < line.size() &&
         (std::islower(static_cast<unsigned char>(line[end])) || line[end] == '-'))
    ++end;
  return line.substr(prefix.size(), end - prefix.size());
}

TEST(DocsTest, ReadmePlayListsEveryOptionOfHelp) {
  // --help prints an option a line, two spaces in; README's Play section has a list item each.
  std::set<std::string> help, readme;
  for (const std::string& l : lines(hh::usage()))
    if (std::string o = optionAfter(l, "  "); !o.empty()) help.insert(o);
  const std::string play = section(readSourceFile("README.md"), "## Play");
  ASSERT_FALSE(play.empty()) << "README.md has no \"## Play\" section";
  for (const std::string& l : lines(play))
    if (std::string o = optionAfter(l, "- `"); !o.empty()) readme.insert(o);
  EXPECT_GE(help.size(), 10u) << "usage() no longer has an option a line";
  EXPECT_EQ(help, readme) << "README.md's Play section and honkhaul --help list other options";
}

TEST(DocsTest, AutomationDocumentsEveryDriverCommand) {
  const std::string commands = section(readSourceFile("docs/automation.md"), "## Commands");
  ASSERT_FALSE(commands.empty()) << "docs/automation.md has no \"## Commands\" section";
  // A command's section is a "### " heading that names it, alone or among others.
  std::set<std::string> documented;
  for (const std::string& l : lines(commands)) {
    if (l.rfind("### ", 0) != 0) continue;
    std::istringstream names(l.substr(4));
    for (std::string n; std::getline(names, n, ',');)
      documented.insert(n.substr(n.find_first_not_of(' ')));
  }
  for (const std::string& name : hh::Driver::commandNames())
    EXPECT_TRUE(documented.count(name))
        << "the driver command \"" << name << "\" has no section in docs/automation.md";
}

}  // namespace
