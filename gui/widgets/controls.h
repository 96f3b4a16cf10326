// The controls family: buttons, check boxes, radio buttons, text controls,
// labels, sliders, options, colour controls and status bars; and what the
// control, list and menu families share: the typed named-widget lookup,
// posting a message to a window, creating a widget in a view and loading
// the pictures of picture buttons.
#pragma once

#include <QImage>
#include <QWidget>

#include <functional>
#include <string>

#include "../bridge/controls.h"
#include "../bridge/guiapi.h"
#include "../platform/controls.h"

class ZubApplication;
class ZubView;

class ControlsPart : public GuiControls {
 public:
  explicit ControlsPart(ZubApplication &a) : app(a) {}

  void CreateButton(double l, double t, double r, double b, const char *id, const char *label, const char *view) override;
  void ButtonImage(double x, double y, const char *id, const char *pressed, const char *normal, const char *disabled, const char *view) override;
  void CreateCheckBox(double x, double y, const char *id, const char *label, int state, const char *view) override;
  void CheckboxImage(double x, double y, const char *id, const char *onImage, const char *offImage, const char *disabledOn, const char *disabledOff, int state, const char *view) override;
  void CreateRadioButton(double x, double y, const char *id, const char *label, int state, const char *view) override;
  void CheckboxSet(const char *id, int value) override;
  void RadioSet(const char *id, int value) override;
  void CreateTextControl(double l, double t, double r, double b, const char *id, const char *label, const char *text, const char *view) override;
  void TextControl(const char *id, const char *text) override;
  void TextControl(const char *id, int hide) override;
  void TextControl(const char *id) override;
  std::string TextControlGet(const char *id) override;
  void CreateText(double x, double y, const char *id, const char *text, const char *view) override;
  void Text2(double l, double t, double r, double b, const char *id, const char *text, const char *view) override;
  void TextAlign(const char *id, const char *align) override;
  void Slider(double l, double t, double r, double b, const char *id, const char *label, int min, int max, const char *view) override;
  void Slider(double l, double t, double r, double b, const char *id, const char *label, int min, int max, const char *option, const char *view) override;
  void SetSlider(const char *id, const char *minLabel, const char *maxLabel) override;
  void SetSlider(const char *id, const char *location, int count) override;
  void SetSlider(const char *id, const char *option, int r, int g, int b) override;
  void SetSlider(const char *id, int value) override;
  int SliderGet(const char *id) override;
  void ColorControl(double x, double y, const char *id, const char *view) override;
  void ColorControl(const char *id, int r, int g, int b) override;
  int ColorControlGet(const char *id, const char *component) override;
  void StatusBar(double l, double t, double r, double b, const char *id, const char *label, const char *trailing, const char *view) override;
  void StatusBarSet(const char *id, const char *label, const char *trailing, double value) override;
  void StatusBarSet(const char *id, int r, int g, int b) override;
  void SetOption(const char *id, const char *option, const char *text) override;
  void SetOption(const char *id, const char *option, int r, int g, int b) override;
  void SetOption(const char *id, const char *option, double x, double y) override;
  void SetOption(const char *id, const char *option) override;
  void SetOption(const char *id, const char *option, int value) override;

 private:
  ZubApplication &app;
};

// The application's named-widget lookup, for the templates below, which
// cannot see the application object: widgets for which `fits` is false
// are skipped and the search goes on; null when none fits. GUI thread.
QWidget *find_widget_if(ZubApplication *app, const char *name, const std::function<bool(QWidget *)> &fits);
template <class T>
T *find_widget_as(ZubApplication *app, const char *name) {
  return dynamic_cast<T *>(find_widget_if(app, name, [](QWidget *w) { return dynamic_cast<T *>(w) != nullptr; }));
}
// The same, or a type error with `kind`.
template <class T>
T *widget_or_error(ZubApplication *app, const char *name, const char *kind) {
  T *w = find_widget_as<T>(app, name);
  if (!w) throw gui_type_error(name ? name : "", kind);
  return w;
}

// Appends `text` to the waiting messages of the window that holds `w`.
void post_message(QWidget *w, const std::string &text);

// Creates a widget in the registered view `view` on the GUI thread: `make`
// builds it inside the parent; it is named `id`, given the window's layout
// (or keeps following left and top when `layout` is false) and shown.
void add_widget(ZubApplication *app, const char *view, const char *id, bool layout,
                const std::function<QWidget *(ZubView *parent)> &make);

// An image file for a picture: an absolute path, or one relative to the
// current folder. No image when it cannot be read or decoded. GUI thread.
QImage control_image(const char *name);

// an option word's last match among `words` in order, or -1
int last_word(const char *text, const char *const *words, int n);
