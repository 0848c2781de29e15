// The docs a newcomer reads against what the program accepts: every option of `honkhaul --help`
// in README.md's Play section, and every driver command in docs/automation.md.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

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

std::set<std::string> matches(const std::string& text, const std::regex& re) {
  std::set<std::string> found;
  for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it)
    found.insert((*it)[1]);
  return found;
}

TEST(DocsTest, ReadmePlayListsEveryOptionOfHelp) {
  // --help prints an option a line, two spaces in; README's Play section has a list item each.
  const std::set<std::string> help = matches(hh::usage(), std::regex(R"(\n  (--[a-z-]+))"));
  const std::string play = section(readSourceFile("README.md"), "## Play");
  ASSERT_FALSE(play.empty()) << "README.md has no \"## Play\" section";
  const std::set<std::string> readme = matches(play, std::regex(R"(\n- `(--[a-z-]+))"));
  EXPECT_GE(help.size(), 10u) << "usage() no longer has an option a line";
  EXPECT_EQ(help, readme) << "README.md's Play section and honkhaul --help list other options";
}

TEST(DocsTest, AutomationDocumentsEveryDriverCommand) {
  const std::string commands = section(readSourceFile("docs/automation.md"), "## Commands");
  ASSERT_FALSE(commands.empty()) << "docs/automation.md has no \"## Commands\" section";
  // A command's section is a "### " heading that names it, alone or among others.
  const std::set<std::string> headings = matches(commands, std::regex(R"(\n### ([^\n]*))"));
  ASSERT_FALSE(headings.empty());
  for (const std::string& name : hh::Driver::commandNames()) {
    const std::regex named("(^|, )" + name + "(,|$)");
    bool found = false;
    for (const std::string& h : headings) found = found || std::regex_search(h, named);
    EXPECT_TRUE(found) << "the driver command \"" << name
                       << "\" has no section in docs/automation.md";
  }
}

}  // namespace
