// The controls family's part of the GUI library contract: buttons, check
// boxes, radio buttons, text controls, sliders, colour controls, options,
// status bars and the text labels.
#pragma once

#include <string>

// Declares what the interpreter may ask of the library's control widgets, as pure virtual calls
// reached through ZubGui::Controls(). A control is made on a named view by a creating call and is
// afterwards addressed by its id, so the setters and getters take no view. Adding, removing or
// moving a virtual method changes the call table both sides were compiled against, so the
// interpreter and the library must then be rebuilt together.
class GuiControls {
 public:
  virtual ~GuiControls() {}

  virtual void CreateButton(double l, double t, double r, double b, const char *id, const char *label, const char *view) = 0;
  virtual void ButtonImage(double x, double y, const char *id, const char *pressed, const char *normal, const char *disabled, const char *view) = 0;
  virtual void CreateCheckBox(double x, double y, const char *id, const char *label, int state, const char *view) = 0;
  virtual void CheckboxImage(double x, double y, const char *id, const char *onImage, const char *offImage, const char *disabledOn, const char *disabledOff, int state, const char *view) = 0;
  virtual void CreateRadioButton(double x, double y, const char *id, const char *label, int state, const char *view) = 0;
  virtual void CheckboxSet(const char *id, int value) = 0;
  virtual void RadioSet(const char *id, int value) = 0;
  virtual void CreateTextControl(double l, double t, double r, double b, const char *id, const char *label, const char *text, const char *view) = 0;
  virtual void TextControl(const char *id, const char *text) = 0;
  // The type of the second argument picks the overload: a literal 0 is an int and lands here,
  // while a null const char * goes to the text form.
  virtual void TextControl(const char *id, int hide) = 0;
  virtual void TextControl(const char *id) = 0;
  virtual std::string TextControlGet(const char *id) = 0;
  virtual void CreateText(double x, double y, const char *id, const char *text, const char *view) = 0;
  virtual void Text2(double l, double t, double r, double b, const char *id, const char *text, const char *view) = 0;
  virtual void TextAlign(const char *id, const char *align) = 0;
  virtual void Slider(double l, double t, double r, double b, const char *id, const char *label, int min, int max, const char *view) = 0;
  // The option goes before the view, so the view stays last in both forms.
  virtual void Slider(double l, double t, double r, double b, const char *id, const char *label, int min, int max, const char *option, const char *view) = 0;
  virtual void SetSlider(const char *id, const char *minLabel, const char *maxLabel) = 0;
  // With three arguments the last one decides: SetSlider(id, "x", 5) comes here, SetSlider(id,
  // "x", "y") goes to the form with two labels.
  virtual void SetSlider(const char *id, const char *location, int count) = 0;
  virtual void SetSlider(const char *id, const char *option, int r, int g, int b) = 0;
  virtual void SetSlider(const char *id, int value) = 0;
  virtual int SliderGet(const char *id) = 0;
  virtual void ColorControl(double x, double y, const char *id, const char *view) = 0;
  virtual void ColorControl(const char *id, int r, int g, int b) = 0;
  virtual int ColorControlGet(const char *id, const char *component) = 0;
  virtual void StatusBar(double l, double t, double r, double b, const char *id, const char *label, const char *trailing, const char *view) = 0;
  virtual void StatusBarSet(const char *id, const char *label, const char *trailing, double value) = 0;
  virtual void StatusBarSet(const char *id, int r, int g, int b) = 0;
  virtual void SetOption(const char *id, const char *option, const char *text) = 0;
  virtual void SetOption(const char *id, const char *option, int r, int g, int b) = 0;
  virtual void SetOption(const char *id, const char *option, double x, double y) = 0;
  virtual void SetOption(const char *id, const char *option) = 0;
  // A double as the third argument also ends up here and loses its fraction, so 2.7 arrives as 2;
  // the x and y form needs both numbers.
  virtual void SetOption(const char *id, const char *option, int value) = 0;
};
