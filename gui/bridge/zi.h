// Declarations of the zi_ functions the GUI command handlers call: the
// arguments in source order, followed by the application object.
#pragma once

#include <string>

// Gives callers the window, view, localisation and input functions without the definition of the
// application class, for which a forward declaration is enough. Text goes in as C strings and
// comes back as std::string by value, so a caller owns the result. Numbered names stand for
// argument forms of one statement.
class ZubInterface;

void zub_set_application(ZubInterface *app);

void zi_OpenWindow(double x1, double y1, double x2, double y2, const char *id, const char *title, ZubInterface *app);
int zi_CloseWindow(const char *id, ZubInterface *app);
// The three setters differ in what follows the option: a string, two numbers or nothing.
void zi_WindowSet1(const char *id, const char *option, const char *value, ZubInterface *app);
void zi_WindowSet3(const char *id, const char *option, double x, double y, ZubInterface *app);
void zi_WindowSet4(const char *id, const char *option, ZubInterface *app);
int zi_WindowGet(const char *id, const char *key, ZubInterface *app);

void zi_View(double x1, double y1, double x2, double y2, const char *id, const char *parent, ZubInterface *app);
// Here border is an int, while zi_ScrollbarSet3 takes its border as a string.
void zi_BoxView(double x1, double y1, double x2, double y2, const char *id, const char *label, int border,
                const char *parent, ZubInterface *app);
void zi_WindowClear(const char *id, ZubInterface *app);
void zi_SetLayout(const char *layout, const char *window, ZubInterface *app);
void zi_DropZone(const char *id, ZubInterface *app);
int zi_ViewGet(const char *id, const char *key, ZubInterface *app);
void zi_Scrollbar(const char *id, int kind, const char *target, ZubInterface *app);
// The forms take one number, two numbers, or a border string without an option.
void zi_ScrollbarSet1(const char *id, const char *option, double value, ZubInterface *app);
void zi_ScrollbarSet2(const char *id, const char *option, double a, double b, ZubInterface *app);
void zi_ScrollbarSet3(const char *id, const char *border, ZubInterface *app);
double zi_ScrollbarGet(const char *id, const char *option, ZubInterface *app);

// The form without a catalogue is separate from zi_SetLocalize2.
void zi_SetLocalize(ZubInterface *app);
void zi_SetLocalize2(const char *catalogue, ZubInterface *app);
std::string zi_Translate(const char *text, ZubInterface *app);
std::string zi_CheckMessages(ZubInterface *app);
std::string zi_KeyboardMessages(const char *view, ZubInterface *app);
std::string zi_GetMouseMessages(const char *view, ZubInterface *app);
std::string zi_GetMouseIn(ZubInterface *app);
// Answers for one named view with an int; zi_GetMouseIn takes no view and returns a string.
int zi_IsMouseIn(const char *view, ZubInterface *app);
int zi_IsComputerOn(ZubInterface *app);
