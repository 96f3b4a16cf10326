// A test interpreter that also acts as the user: it reads "// user: ..."
// lines from the program file and, when the program first reaches a GUI
// statement on such a line, performs those actions on the real widgets
// before the statement runs. The actions are shared with zub-drive
// (actions.cpp, and the families' files for the verbs).
#include <QApplication>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "gui/bridge/bridge.h"
#include "gui/bridge/zubinterface.h"
#include "user.h"

namespace {

class UserDriver : public ZubInterface {
 public:
  UserDriver(int argc, char **argv) : ZubInterface(argc, argv, readSignature(argc, argv)) {
    const char *file = nullptr;
    for (int i = 1; i < argc; i++)
      if (argv[i][0] != '-') {
        file = argv[i];
        break;
      }
    if (!file) return;
    std::ifstream in(file);
    std::string text;
    for (int line = 1; std::getline(in, text); line++) {
      size_t at = text.find("// user:");
      if (at == std::string::npos) continue;
      std::string rest = text.substr(at + 8);
      size_t more = rest.find("//");
      if (more != std::string::npos) rest.resize(more);
      std::stringstream parts(rest);
      std::string one;
      while (std::getline(parts, one, ';')) actions[line].push_back(one);
    }
  }

  void SetCurrentLineNumber(int line, const char *fileName) override {
    ZubInterface::SetCurrentLineNumber(line, fileName);
    auto it = actions.find(line);
    if (it == actions.end() || strcmp(fileName, "main")) return;
    std::vector<std::string> todo;
    todo.swap(it->second);
    actions.erase(it);
    Gui();
    for (const std::string &a : todo) {
      std::string complaint = perform_action(a);
      if (!complaint.empty()) fprintf(stderr, "user driver: %s\n", complaint.c_str());
    }
  }

 private:
  std::map<int, std::vector<std::string>> actions;
};

}  // namespace

int main(int argc, char **argv) {
  zub_set_application(new UserDriver(argc, argv));
  return zub_start(argc, argv);
}
