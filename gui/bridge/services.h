// The services family's part of the GUI library contract: alerts, the
// clipboard, printing, launching, file panels, the desktop and threads.
#pragma once

class GuiServices {
 public:
  virtual ~GuiServices() {}
  // methods come with the family's statements
};
