// The GUI table rows: one status for statements and functions alike, rows
// derived from the signature of the zi_ function they call, the guard that
// turns anything thrown by the GUI library into the program's GUI error,
// and the table each family hands to the dispatcher.
#pragma once

#include <array>
#include <cstddef>
#include <exception>
#include <new>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "../../builtins/fcodes.h"
#include "../../engine/zub.h"
#include "zubinterface.h"

enum class GuiStatus {
  built,         // calls its zi_ function
  not_yet,       // "The statement ... is not implemented yet"
  unavailable,   // this system does not offer it
  does_nothing,  // accepted and ignored (a function gives 0)
};

// A statement's popped arguments, in source order.
struct GuiArg {
  double n;
  const char *s;
};

struct GuiStatementRow {
  int type;
  const char *form;  // the statement as written, for messages
  GuiStatus status;
  const char *args;  // argument kinds in source order: s string, n number
  void (*run)(const GuiArg *a, ZubInterface *app);
};

struct GuiFunctionRow {
  int code;
  const char *form;  // the function as written, for messages
  GuiStatus status;
  const char *args;  // argument kinds in source order, as the dispatcher pops them
  void (*run)(StackEntry **args, int nargs, ZubInterface *app);  // pushes the result
};

// A peek key the family answers.
struct GuiMetric {
  const char *key;
  int (*fn)(ZubInterface *app);
};

// One family's rows; the dispatcher reads every family's table.
struct GuiFamilyRows {
  const char *family;
  const GuiStatementRow *statements;
  size_t nstatements;
  const GuiFunctionRow *functions;
  size_t nfunctions;
  const GuiMetric *metrics = nullptr;
  size_t nmetrics = 0;
};

template <size_t S, size_t F>
constexpr GuiFamilyRows family_rows(const char *name, const GuiStatementRow (&s)[S], const GuiFunctionRow (&f)[F]) {
  return {name, s, S, f, F, nullptr, 0};
}
template <size_t S, size_t F, size_t M>
constexpr GuiFamilyRows family_rows(const char *name, const GuiStatementRow (&s)[S], const GuiFunctionRow (&f)[F],
                                    const GuiMetric (&m)[M]) {
  return {name, s, S, f, F, m, M};
}
template <size_t S>
constexpr GuiFamilyRows family_rows(const char *name, const GuiStatementRow (&s)[S]) {
  return {name, s, S, nullptr, 0, nullptr, 0};
}
template <size_t F>
constexpr GuiFamilyRows family_rows(const char *name, std::nullptr_t, const GuiFunctionRow (&f)[F]) {
  return {name, nullptr, 0, f, F, nullptr, 0};
}

// Every family's table, in a fixed order.
extern const GuiFamilyRows windows_rows, views_rows, drawing_rows, bitmaps_rows, controls_rows, lists_rows,
    menus_rows, textedit_rows, services_rows, messages_rows;

// ------------------------------------------------------------ guard

// Runs one call into the GUI library. Whatever it throws ends the program
// with a GUI error: a GuiError or std::exception with its text, anything
// else as "internal error".
template <class F>
auto guarded(ZubInterface *app, F f) -> decltype(f((ZubGui *)nullptr)) {
  ZubGui *g = app->Gui();
  try {
    return f(g);
  } catch (const GuiError &e) {
    app->ErrorGen(e.text);
  } catch (const std::bad_alloc &) {
    app->ErrorGen("Out of memory");
  } catch (const std::exception &e) {
    app->ErrorGen(e.what());
  } catch (...) {
    app->ErrorGen("internal error");
  }
}

// ------------------------------------------------------------ rows from signatures

// How an argument of a zi_ function is taken: its kind letter and its value.
template <class T>
struct GuiArgKind;
template <>
struct GuiArgKind<double> {
  static constexpr char kind = 'n';
  static double of(const GuiArg &a) { return a.n; }
  static double of(StackEntry *e) { return e ? e->value : 0; }
};
template <>
struct GuiArgKind<int> {
  static constexpr char kind = 'n';
  static int of(const GuiArg &a) { return to_int(a.n); }
  static int of(StackEntry *e) { return to_int(e ? e->value : 0); }
};
// A whole number held to the range of int: a position, a count or a state.
// A huge number stays huge, so it lies past the end of a list or above 0,
// where the plain int conversion would make it the lowest int; NaN is the
// lowest int (before every list, and not above 0).
struct GuiWhole {
  int v;
  operator int() const { return v; }
  static int of(double d) {
    if (d != d || d <= -2147483648.0) return -2147483647 - 1;
    return d >= 2147483647.0 ? 2147483647 : (int)d;
  }
};
template <>
struct GuiArgKind<GuiWhole> {
  static constexpr char kind = 'n';
  static GuiWhole of(const GuiArg &a) { return {GuiWhole::of(a.n)}; }
  static GuiWhole of(StackEntry *e) { return {GuiWhole::of(e ? e->value : 0)}; }
};
template <>
struct GuiArgKind<const char *> {
  static constexpr char kind = 's';
  static const char *of(const GuiArg &a) { return a.s; }
  static const char *of(StackEntry *e) {
    return e && e->kind == stSTRING && e->text ? (const char *)e->text : "";
  }
};

// What a function's result pushes. Results are copied before the push: the
// arguments live in stack nodes that the push may reuse.
inline void push_result(int r) { push_number(r); }
inline void push_result(double r) { push_number(r); }
inline void push_result(const std::string &r) { push_string_copy(r.c_str()); }

// A zi_ function takes the arguments in source order and then the
// application object; its parameter types give the row's argument kinds.
template <auto F, class Sig = decltype(F)>
struct ZiCall;
template <auto F, class R, class... P>
struct ZiCall<F, R (*)(P...)> {
  static constexpr size_t count = sizeof...(P) - 1;
  using Params = std::tuple<P...>;
  static_assert(std::is_same_v<std::tuple_element_t<count, Params>, ZubInterface *>,
                "a zi_ function takes the application object last");
  template <size_t I>
  using Kind = GuiArgKind<std::tuple_element_t<I, Params>>;

  template <size_t... I>
  static constexpr std::array<char, count + 1> kinds_of(std::index_sequence<I...>) {
    return {{Kind<I>::kind..., '\0'}};
  }
  static constexpr std::array<char, count + 1> kinds = kinds_of(std::make_index_sequence<count>{});

  template <size_t... I>
  static void statement(const GuiArg *a, ZubInterface *app, std::index_sequence<I...>) {
    F(Kind<I>::of(a[I])..., app);
  }
  static void statement(const GuiArg *a, ZubInterface *app) { statement(a, app, std::make_index_sequence<count>{}); }

  template <size_t... I>
  static void function(StackEntry **args, int nargs, ZubInterface *app, std::index_sequence<I...>) {
    (void)args;
    (void)nargs;
    push_result(F(Kind<I>::of(I < (size_t)nargs ? args[I] : nullptr)..., app));
  }
  static void function(StackEntry **args, int nargs, ZubInterface *app) {
    function(args, nargs, app, std::make_index_sequence<count>{});
  }
};

// A statement row that calls F.
template <auto F>
constexpr GuiStatementRow built(int type, const char *form) {
  return {type, form, GuiStatus::built, ZiCall<F>::kinds.data(), ZiCall<F>::statement};
}
// A function row that calls F and pushes its result.
template <auto F>
constexpr GuiFunctionRow built_function(int code, const char *form) {
  return {code, form, GuiStatus::built, ZiCall<F>::kinds.data(), ZiCall<F>::function};
}
// A row without a function: a statement's arguments are popped by its
// kinds; a function's were popped by the dispatcher already.
template <class Row, GuiStatus S>
struct Unbuilt {
  constexpr Row operator()(int id, const char *args, const char *form) const { return {id, form, S, args, nullptr}; }
};
inline constexpr Unbuilt<GuiStatementRow, GuiStatus::not_yet> not_yet;
inline constexpr Unbuilt<GuiStatementRow, GuiStatus::unavailable> unavailable;
inline constexpr Unbuilt<GuiStatementRow, GuiStatus::does_nothing> does_nothing;
inline constexpr Unbuilt<GuiFunctionRow, GuiStatus::not_yet> function_not_yet;
inline constexpr Unbuilt<GuiFunctionRow, GuiStatus::unavailable> function_unavailable;
inline constexpr Unbuilt<GuiFunctionRow, GuiStatus::does_nothing> function_does_nothing;

// Calls the callbacks with every family's rows (for checks of the tables).
void gui_each_row(void (*statement)(const GuiStatementRow &, const char *family),
                  void (*function)(const GuiFunctionRow &, const char *family));
