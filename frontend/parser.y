/* Grammar of the language with its code generation: every action appends
   commands in source order; there is no syntax tree. */
%{
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "builtins/fcodes.h"
#include "frontend/frontend.h"
#include "io/io.h"

#define YYINITDEPTH 200
#define YYMAXDEPTH 10000


/* a qualified name as an owned copy */
static char *qualified(const char *name, int with_function) { return my_strdup(dotify(name, with_function)); }
static void cmd(int type) { add_command(type, nullptr); }
static void named(int type, const char *name, int with_function) { add_command(type, dotify(name, with_function)); }
static void return_from_subroutine(int supplied);
static void end_of_program_in(const char *what, int count, int line);
static void string_literal(char *text);
static double digits_value(const char *digits);
static int stream_digits(const char *digits);
static std::string for_variable;
%}

%define parse.trace

%union {
  double fnum;
  char *str;
  int sep;
}

/* The order of these tokens fixes their numbers (258 on). */
%token <fnum> tFNUM
%token <str> tSYMBOL tSTRSYM tDOCU tDIGITS tSTRING
%token tFOR tTO tSTEP tNEXT tWHILE tWEND tREPEAT tUNTIL tIMPORT
%token tGOTO tGOSUB tLABEL tON tSUB tENDSUB tLOCAL tSTATIC tEXPORT tERROR tEXECUTE tEXECUTE2 tCOMPILE
%token tRUNTIME_CREATED_SUB tINTERRUPT tBREAK tCONTINUE tSWITCH tSEND tCASE tDEFAULT tLOOP tDO
%token <sep> tSEP
%token tEOPROG tIF tTHEN tELSE tELSIF tENDIF tUSING tPRINT tINPUT tLINE tRETURN tDIM tEND tEXIT tAT
%token tSCREEN tSCREENSHOT tREVERSE tCOLOUR tAND tOR tNOT tEOR tNEQ tLEQ tGEQ tLTN tGTN tEQU tPOW
%token tREAD tDATA tRESTORE tOPEN tCLOSE tSEEK tTELL tAS tREADING tWRITING tWAIT tBELL tLET tARDIM
%token tARSIZE tBIND tWINDOW tDOT tCIRCLE tCLEAR tFILL tPRINTER tSETUP tBUTTON tALERT tMENU tCHECKBOX
%token tRADIOBUTTON tTEXTCONTROL tLISTBOX tDROPBOX tADD tREMOVE tLOCALIZE tFILEPANEL tSLIDER tSTATUSBAR
%token tLAYOUT tSET tTEXTEDIT tCOUNT tVIEW tBOXVIEW tTABVIEW tTEXTURL tBITMAP tCANVAS tOPTION tDROPZONE
%token tCOLORCONTROL tTREEBOX tCOLUMNBOX tCOLUMN tSORT tTOOLTIP tCALENDAR tCLIPBOARD tCOPY tSUBMENU
%token tSELECT tSCROLLBAR tEXPAND tCOLLAPSE tSPLITVIEW tSTACKVIEW tPOPUPMENU tSPINCONTROL tMSEND
%token tNUMMESSAGE tTHREAD tSOUND tPLAY tSTOP tSHORTCUT tISCOMPUTERON tDRAW tTEXT tFLUSH tELLIPSE
%token tSAVE tRECT tGETCHAR tPUTCHAR tNEW tCURVE tLAUNCH tSIN tASIN tCOS tACOS tTAN tATAN tEXP tLOG
%token tSQRT tSQR tMYEOF tABS tSIG tINT tFRAC tMOD tRAN tLEN tVAL tLEFT tRIGHT tMID tMIN tMAX tSTR
%token tINKEY tCHR tASC tHEX tDEC tBIN tUPPER tLOWER tTRIM tLTRIM tRTRIM tINSTR tRINSTR tSYSTEM
%token tSYSTEM2 tPEEK tPEEK2 tPOKE tDATE tTIME tTOKEN tTOKENALT tSPLIT tSPLITALT tGLOB tMESSAGE
%token tIMAGE tSVG tTRANSLATE tGET tMOUSE tISMOUSEIN tKEYBOARD tPASTE tGETNUM

/* Lowest to highest; each comparison has a level of its own. tGUIARG
   and ',' rank the last argument of a GUI function written without
   parentheses: it takes in every operator and every further argument. */
%precedence tGUIARG
%precedence ','
%left tOR
%left tAND
%precedence tNOT
%left tNEQ
%left tGEQ
%left tLEQ
%left tLTN
%left tGTN
%left tEQU
%left '-' '+'
%left '*' '/'
%left tPOW
%precedence UMINUS

%type <fnum> number const
%type <str> symbol_or_lineno function_or_array stringfunction_or_array function_name

%destructor { my_free($$); } <str>
/* token values shown in the trace of -infolevel bison */
%printer { if ($$) fprintf(yyo, "\"%s\"", $$); else fputs("null", yyo); } <str>
%printer { fprintf(yyo, "%g", $$); } <fnum>
%printer { fprintf(yyo, "%d", $$); } <sep>

/* Operator precedences decide every expression, and each block form is
   told apart by its next token. The only conflicts: in a short if, a
   "mouse message$" without argument followed at once by a statement that
   starts with a string reads that string as its argument (one shift/reduce
   conflict per token that can start a string, all resolved by shifting). */
%expect 16

%%

program:
    statement_list tEOPROG { YYACCEPT; }
  ;

statement_list:
    statement
  | statement_list { if (errorlevel <= L_ERROR) YYABORT; }
    tSEP { if ($3 < 0) switchlib(); else yylineno += $3; }
    statement
  ;

statement:
    %empty
  | string_assignment
  | tLET string_assignment
  | assignment
  | tLET assignment
  | tIMPORT {
      report_missing(L_ERROR, "do not import a library in a loop or an if-statement");
      switchlib();
    }
  | tERROR string_expression { cmd(ERROR); }
  | for_loop
  | switch_number_or_string
  | repeat_loop
  | while_loop
  | do_loop
  | if_clause
  | short_if
  | function_definition
  | tBREAK {
      cmd(BREAK);
      if (!in_loop) error(L_ERROR, "break outside loop");
    }
  | tCONTINUE {
      cmd(CONTINUE);
      if (!in_loop) error(L_ERROR, "continue outside loop");
    }
  | tBREAK tDIGITS {
      // break N leaves N enclosing loops or switches at once
      long levels = strtol($2, nullptr, 10);
      add_command(BREAK, nullptr)->iarg1 = (int)(levels > 1000000 ? 1000000 : levels);
      if (!in_loop) error(L_ERROR, "break outside loop");
      else if (levels < 1 || levels > in_loop) error(L_ERROR, strf("break %s leaves more loops than there are", $2));
      my_free($2);
    }
  | tCONTINUE tDIGITS {
      long levels = strtol($2, nullptr, 10);
      add_command(CONTINUE, nullptr)->iarg1 = (int)(levels > 1000000 ? 1000000 : levels);
      if (!in_loop) error(L_ERROR, "continue outside loop");
      else if (levels < 1 || levels > in_loop) error(L_ERROR, strf("continue %s leaves more loops than there are", $2));
      my_free($2);
    }
  | function_or_array { create_call($1); cmd(POP); my_free($1); }
  | stringfunction_or_array { create_call($1); cmd(POP); my_free($1); }
  | tLOCAL { if (!function_type) error(L_ERROR, "no use for 'local' outside functions"); } local_list
  | tSTATIC { if (!function_type) error(L_ERROR, "no use for 'static' outside functions"); } static_list
  | tGOTO symbol_or_lineno { create_goto($2); my_free($2); }
  | tGOSUB symbol_or_lineno { create_gosub($2); my_free($2); }
  | tON tINTERRUPT tBREAK { create_exception(1); }
  | tON tINTERRUPT tCONTINUE { create_exception(0); }
  | tON expression tGOTO { cmd(SKIPPER); } goto_list { cmd(NOP); }
  | tON expression tGOSUB { cmd(SKIPPER); } gosub_list { cmd(NOP); }
  | tLABEL symbol_or_lineno {
      if (function_type)
        create_label(dotify($2, 1), LABEL);
      else
        create_label($2, LABEL);
      my_free($2);
    }
  | open_clause { cmd(CHECKOPEN); }
  | tCLOSE hashed_number { cmd(CLOSE); }
  | seek_clause { cmd(CHECKSEEK); }
  | tCOMPILE string_expression { cmd(COMPILE); }
  | tEXECUTE '(' call_list ')' { create_execute(0); cmd(POP); cmd(POP); }
  | tEXECUTE2 '(' call_list ')' { create_execute(1); cmd(POP); cmd(POP); }
  | tPRINT printintro printlist { create_colour(0); create_print('n'); create_pps(cPOPSTREAM, 0); }
  | tPRINT printintro printlist ';' { create_colour(0); create_pps(cPOPSTREAM, 0); }
  | tPRINT printintro printlist ',' { create_colour(0); create_print('t'); create_pps(cPOPSTREAM, 0); }
  | tINPUT { tileol = 0; } inputbody
  | tLINE tINPUT { tileol = 1; } inputbody
  | tREAD readlist
  | tDATA datalist
  | tRESTORE { create_restore(""); }
  | tRESTORE symbol_or_lineno {
      create_restore(function_type ? dotify($2, 1) : $2);
      my_free($2);
    }
  | tRETURN {
      if (function_type) {
        return_from_subroutine(0);
      } else {
        if (current_switch_id) create_clean_switch_mark(0, 1);
        cmd(RETURN);
      }
    }
  | tRETURN expression {
      if (!function_type) {
        error(L_ERROR, "can not return value");
        YYABORT;
      }
      return_from_subroutine(1);
    }
  | tRETURN string_expression {
      if (!function_type) {
        error(L_ERROR, "can not return value");
        YYABORT;
      }
      return_from_subroutine(2);
    }
  | tDIM dimlist
  | tPUTCHAR string_expression to expression ',' expression { cmd(PUTCHAR); }
  | tCLEAR tSCREEN { cmd(CLEARSCR); }
  | tWAIT expression { cmd(WAIT); }
  | tBELL { cmd(BELL); }
  | tINKEY { create_pushdbl(-1); create_function(fINKEY); cmd(POP); }
  | tINKEY '(' ')' { create_pushdbl(-1); create_function(fINKEY); cmd(POP); }
  | tINKEY '(' expression ')' { create_function(fINKEY); cmd(POP); }
  | tSYSTEM2 '(' string_expression ')' { create_function(fSYSTEM2); cmd(POP); }
  | tPOKE string_expression ',' string_expression { create_poke('s'); }
  | tPOKE string_expression ',' expression { create_poke('d'); }
  | tPOKE hashed_number ',' string_expression { create_poke('S'); }
  | tPOKE hashed_number ',' expression { create_poke('D'); }
  | tEND { cmd(END); }
  | tEXIT { create_pushdbl(0); cmd(EXIT); }
  | tEXIT expression { cmd(EXIT); }
  | tDOCU { create_docu($1); my_free($1); }
  | tBIND string_expression { cmd(BIND); }
  | gui_statement
  ;

/* ---------------------------------------------------------------- assignments */

assignment:
    tSYMBOL tEQU expression { named(POPDBLSYM, $1, 0); my_free($1); }
  | function_or_array tEQU expression { create_doarray($1, 1); my_free($1); }
  ;

string_assignment:
    tSTRSYM tEQU string_expression { named(POPSTRSYM, $1, 0); my_free($1); }
  | tMID '(' string_scalar_or_array ',' expression ',' expression ')' tEQU string_expression { create_changestring(fMID2); }
  | tMID '(' string_scalar_or_array ',' expression ')' tEQU string_expression { create_changestring(fMID); }
  | tLEFT '(' string_scalar_or_array ',' expression ')' tEQU string_expression { create_changestring(fLEFT); }
  | tRIGHT '(' string_scalar_or_array ',' expression ')' tEQU string_expression { create_changestring(fRIGHT); }
  | stringfunction_or_array tEQU string_expression { create_doarray($1, 3); my_free($1); }
  ;

string_scalar_or_array:
    tSTRSYM { named(PUSHSTRPTR, $1, 0); my_free($1); }
  | tSTRSYM '(' call_list ')' { create_doarray(dotify($1, 0), 4); my_free($1); }
  ;

to: ',' | tTO ;

hashed_number: '#' expression | expression ;

/* ---------------------------------------------------------------- names, labels, calls */

symbol_or_lineno:
    tDIGITS { $$ = qualified($1, 0); my_free($1); }
  | tSYMBOL { $$ = qualified($1, 0); my_free($1); }
  ;

function_or_array:
    tSYMBOL '(' call_list ')' { $$ = qualified($1, 0); my_free($1); }
  ;

stringfunction_or_array:
    tSTRSYM '(' call_list ')' { $$ = qualified($1, 0); my_free($1); }
  ;

call_list:
    { cmd(PUSHFREE); } calls
  ;

calls:
    %empty
  | call_item
  | calls ',' call_item
  ;

call_item: string_expression | expression ;

goto_list:
    symbol_or_lineno { create_goto($1); cmd(FINDNOP); my_free($1); }
  | goto_list ',' symbol_or_lineno { create_goto($3); cmd(FINDNOP); my_free($3); }
  ;

gosub_list:
    symbol_or_lineno { create_gosub($1); cmd(FINDNOP); my_free($1); }
  | gosub_list ',' symbol_or_lineno { create_gosub($3); cmd(FINDNOP); my_free($3); }
  ;

dimlist: dimitem | dimlist ',' dimitem ;

dimitem:
    tSYMBOL '(' call_list ')' { create_dim(dotify($1, 0), 'D'); my_free($1); }
  | tSTRSYM '(' call_list ')' { create_dim(dotify($1, 0), 'S'); my_free($1); }
  ;

local_list: local_item | local_list ',' local_item ;

local_item:
    tSYMBOL { create_makelocal(dotify($1, 0), 1); my_free($1); }
  | tSTRSYM { create_makelocal(dotify($1, 0), 0); my_free($1); }
  | tSYMBOL '(' call_list ')' {
      create_makelocal(dotify($1, 0), 3);
      create_dim(dotify($1, 0), 'd');
      my_free($1);
    }
  | tSTRSYM '(' call_list ')' {
      create_makelocal(dotify($1, 0), 3);
      create_dim(dotify($1, 0), 's');
      my_free($1);
    }
  ;

static_list: static_item | static_list ',' static_item ;

static_item:
    tSYMBOL { create_makestatic(dotify($1, 1), 1); my_free($1); }
  | tSTRSYM { create_makestatic(dotify($1, 1), 0); my_free($1); }
  | tSYMBOL '(' call_list ')' {
      create_makestatic(dotify($1, 1), 3);
      create_dim(dotify($1, 1), 'D');
      my_free($1);
    }
  | tSTRSYM '(' call_list ')' {
      create_makestatic(dotify($1, 1), 3);
      create_dim(dotify($1, 1), 'S');
      my_free($1);
    }
  ;

/* ---------------------------------------------------------------- files */

open_clause:
    tOPEN hashed_number ',' string_expression ',' string_expression { create_myopen(OPEN_NUMBER | OPEN_MODE); }
  | tOPEN hashed_number ',' string_expression { create_myopen(OPEN_NUMBER); }
  | tOPEN string_expression tFOR tREADING tAS hashed_number { cmd(SWAP); create_pushstr("r"); create_myopen(OPEN_NUMBER | OPEN_MODE); }
  | tOPEN string_expression tFOR tWRITING tAS hashed_number { cmd(SWAP); create_pushstr("w"); create_myopen(OPEN_NUMBER | OPEN_MODE); }
  ;

seek_clause:
    tSEEK hashed_number ',' expression { cmd(SEEK); }
  | tSEEK hashed_number ',' expression ',' string_expression { cmd(SEEK2); }
  ;

/* ---------------------------------------------------------------- data and read */

readlist: readitem | readlist ',' readitem ;

readitem:
    tSYMBOL { create_readdata('d'); named(POPDBLSYM, $1, 0); my_free($1); }
  | tSYMBOL '(' call_list ')' { create_readdata('d'); create_doarray(dotify($1, 0), 1); my_free($1); }
  | tSTRSYM { create_readdata('s'); named(POPSTRSYM, $1, 0); my_free($1); }
  | tSTRSYM '(' call_list ')' { create_readdata('s'); create_doarray(dotify($1, 0), 3); my_free($1); }
  ;

datalist: dataitem | datalist ',' dataitem ;

dataitem:
    tSTRING {
      if (!$1) error(L_ERROR, "String not terminated");
      create_strdata($1 ? $1 : "");
      my_free($1);
    }
  | const { create_dbldata($1); }
  ;

const:
    number { $$ = $1; }
  | '+' number { $$ = $2; }
  | '-' number { $$ = -$2; }
  ;

number:
    tFNUM { $$ = $1; }
  | tDIGITS { $$ = digits_value($1); my_free($1); }
  ;

/* ---------------------------------------------------------------- print and input */

printintro:
    %empty { create_pushdbl(1234); create_pps(cPUSHSTREAM, 0); }
  | '#' tSYMBOL { named(PUSHDBLSYM, $2, 0); create_pps(cPUSHSTREAM, 0); my_free($2); }
  | '#' tDIGITS { create_pushdbl(stream_digits($2)); create_pps(cPUSHSTREAM, 0); my_free($2); }
  | '#' '(' expression ')' { create_pps(cPUSHSTREAM, 0); }
  | tREVERSE { create_colour(1); create_pushdbl(1234); create_pps(cPUSHSTREAM, 0); }
  | tCOLOUR '(' string_expression ')' { create_colour(2); create_pushdbl(1234); create_pps(cPUSHSTREAM, 0); }
  | tCOLOUR '(' string_expression ',' string_expression ')' {
      create_colour(3); create_pushdbl(1234); create_pps(cPUSHSTREAM, 0);
    }
  | tAT '(' expression ',' expression ')' { cmd(MOVE); create_pushdbl(1234); create_pps(cPUSHSTREAM, 0); }
  | tREVERSE tAT '(' expression ',' expression ')' {
      cmd(MOVE); create_colour(1); create_pushdbl(1234); create_pps(cPUSHSTREAM, 0);
    }
  | tCOLOUR '(' string_expression ')' tAT '(' expression ',' expression ')' {
      cmd(MOVE); create_colour(2); create_pushdbl(1234); create_pps(cPUSHSTREAM, 0);
    }
  | tCOLOUR '(' string_expression ',' string_expression ')' tAT '(' expression ',' expression ')' {
      cmd(MOVE); create_colour(3); create_pushdbl(1234); create_pps(cPUSHSTREAM, 0);
    }
  | tAT '(' expression ',' expression ')' tREVERSE {
      create_colour(1); cmd(MOVE); create_pushdbl(1234); create_pps(cPUSHSTREAM, 0);
    }
  | tAT '(' expression ',' expression ')' tCOLOUR '(' string_expression ')' {
      create_colour(2); cmd(MOVE); create_pushdbl(1234); create_pps(cPUSHSTREAM, 0);
    }
  | tAT '(' expression ',' expression ')' tCOLOUR '(' string_expression ',' string_expression ')' {
      create_colour(3); cmd(MOVE); create_pushdbl(1234); create_pps(cPUSHSTREAM, 0);
    }
  ;

printlist:
    %empty
  | expression using
  | printlist ',' expression using
  | string_expression { create_print('s'); }
  | printlist ',' string_expression { create_print('s'); }
  ;

using:
    %empty { create_print('d'); }
  | tUSING string_expression { create_print('u'); }
  | tUSING '(' string_expression ',' string_expression ')' { create_print('U'); }
  ;

inputbody:
    '#' tSYMBOL { named(PUSHDBLSYM, $2, 0); create_pps(cPUSHSTREAM, 1); my_free($2); $2 = nullptr; }
    inputlist { create_pps(cPOPSTREAM, 0); }
  | '#' tDIGITS { create_pushdbl(stream_digits($2)); create_pps(cPUSHSTREAM, 1); my_free($2); $2 = nullptr; }
    inputlist { create_pps(cPOPSTREAM, 0); }
  | '#' '(' expression ')' { create_pps(cPUSHSTREAM, 1); } inputlist { create_pps(cPOPSTREAM, 0); }
  | tAT '(' expression ',' expression ')' { cmd(MOVE); create_pushdbl(1234); create_pps(cPUSHSTREAM, 1); }
    prompt inputlist { create_pps(cPOPSTREAM, 0); }
  | { create_pushdbl(1234); create_pps(cPUSHSTREAM, 1); } prompt inputlist { create_pps(cPOPSTREAM, 0); }
  ;

prompt:
    %empty { create_pushstr("?"); create_print('s'); }
  | tSTRING {
      if (!$1) error(L_ERROR, "String not terminated");
      create_pushstr($1 ? $1 : "");
      create_print('s');
      my_free($1);
    }
  ;

inputlist:
    input
  | input ',' { cmd(CHKPROMPT); } inputlist
  ;

input:
    tSYMBOL { create_myread('d', tileol); named(POPDBLSYM, $1, 0); my_free($1); }
  | tSYMBOL '(' call_list ')' { create_myread('d', tileol); create_doarray(dotify($1, 0), 1); my_free($1); }
  | tSTRSYM { create_myread('s', tileol); named(POPSTRSYM, $1, 0); my_free($1); }
  | tSTRSYM '(' call_list ')' { create_myread('s', tileol); create_doarray(dotify($1, 0), 3); my_free($1); }
  ;

/* ---------------------------------------------------------------- expressions */

expression:
    expression tOR { cmd(ORSHORT); pushlabel(); } expression { poplabel(); create_boole('|'); }
  | expression tAND { cmd(ANDSHORT); pushlabel(); } expression { poplabel(); create_boole('&'); }
  | tNOT expression { create_boole('!'); }
  | expression tEQU expression { create_dblrelop('='); }
  | expression tNEQ expression { create_dblrelop('!'); }
  | expression tLTN expression { create_dblrelop('<'); }
  | expression tLEQ expression { create_dblrelop('{'); }
  | expression tGTN expression { create_dblrelop('>'); }
  | expression tGEQ expression { create_dblrelop('}'); }
  | string_expression tEQU string_expression { create_strrelop('='); }
  | string_expression tNEQ string_expression { create_strrelop('!'); }
  | string_expression tLTN string_expression { create_strrelop('<'); }
  | string_expression tLEQ string_expression { create_strrelop('{'); }
  | string_expression tGTN string_expression { create_strrelop('>'); }
  | string_expression tGEQ string_expression { create_strrelop('}'); }
  | expression '+' expression { cmd(DBLADD); }
  | expression '-' expression { cmd(DBLMIN); }
  | expression '*' expression { cmd(DBLMUL); }
  | expression '/' expression { cmd(DBLDIV); }
  | expression tPOW expression { cmd(DBLPOW); }
  | '-' expression %prec UMINUS { cmd(NEGATE); }
  | '(' expression ')'
  | number { create_pushdbl($1); }
  | tSYMBOL { named(PUSHDBLSYM, $1, 0); my_free($1); }
  | function_or_array { add_command(FUNCTION_OR_ARRAY, $1); my_free($1); }
  | function
  | tMYEOF '(' hashed_number ')' { cmd(TESTEOF); }
  | tGLOB '(' string_expression ',' string_expression ')' { cmd(GLOB); }
  | tARDIM '(' arrayref ')' { add_command(ARRAYDIMENSION, ""); }
  | tARDIM '(' string_arrayref ')' { add_command(ARRAYDIMENSION, ""); }
  | tARSIZE '(' arrayref ',' expression ')' { add_command(ARRAYSIZE, ""); }
  | tARSIZE '(' string_arrayref ',' expression ')' { add_command(ARRAYSIZE, ""); }
  ;

string_expression:
    tSTRSYM { named(PUSHSTRSYM, $1, 0); my_free($1); }
  | string_function
  | stringfunction_or_array { add_command(STRINGFUNCTION_OR_ARRAY, $1); my_free($1); }
  | tSTRING { string_literal($1); }
  | string_expression '+' string_expression { cmd(CONCAT); }
  | '(' string_expression ')'
  ;

arrayref:
    tSYMBOL '(' ')' { create_pusharrayref(dotify($1, 0), 4); my_free($1); }
  ;

string_arrayref:
    tSTRSYM '(' ')' { create_pusharrayref(dotify($1, 0), 2); my_free($1); }
  ;

coordinates: expression ',' expression ;

function:
    tSIN '(' expression ')' { create_function(fSIN); }
  | tASIN '(' expression ')' { create_function(fASIN); }
  | tCOS '(' expression ')' { create_function(fCOS); }
  | tACOS '(' expression ')' { create_function(fACOS); }
  | tTAN '(' expression ')' { create_function(fTAN); }
  | tATAN '(' expression ')' { create_function(fATAN); }
  | tATAN '(' expression ',' expression ')' { create_function(fATAN2); }
  | tEXP '(' expression ')' { create_function(fEXP); }
  | tLOG '(' expression ')' { create_function(fLOG); }
  | tLOG '(' expression ',' expression ')' { create_function(fLOG2); }
  | tSQRT '(' expression ')' { create_function(fSQRT); }
  | tSQR '(' expression ')' { create_function(fSQR); }
  | tINT '(' expression ')' { create_function(fINT); }
  | tFRAC '(' expression ')' { create_function(fFRAC); }
  | tABS '(' expression ')' { create_function(fABS); }
  | tSIG '(' expression ')' { create_function(fSIG); }
  | tMOD '(' expression ',' expression ')' { create_function(fMOD); }
  | tMIN '(' expression ',' expression ')' { create_function(fMIN); }
  | tMAX '(' expression ',' expression ')' { create_function(fMAX); }
  | tRAN '(' expression ')' { create_function(fRAN2); }
  | tRAN '(' ')' { create_function(fRAN); }
  | tLEN '(' string_expression ')' { create_function(fLEN); }
  | tVAL '(' string_expression ')' { create_function(fVAL); }
  | tASC '(' string_expression ')' { create_function(fASC); }
  | tDEC '(' string_expression ')' { create_function(fDEC); }
  | tDEC '(' string_expression ',' expression ')' { create_function(fDEC2); }
  | tINSTR '(' string_expression ',' string_expression ')' {
      if (check_compat) error(L_WARNING, "instr() has changed in version 2.712");
      create_function(fINSTR);
    }
  | tINSTR '(' string_expression ',' string_expression ',' expression ')' { create_function(fINSTR2); }
  | tRINSTR '(' string_expression ',' string_expression ')' { create_function(fRINSTR); }
  | tRINSTR '(' string_expression ',' string_expression ',' expression ')' { create_function(fRINSTR2); }
  | tSYSTEM2 '(' string_expression ')' { create_function(fSYSTEM2); }
  | tPEEK '(' string_expression ')' { create_function(fPEEK); }
  | tPEEK '(' hashed_number ')' { create_function(fPEEKFILE); }
  | tTELL '(' hashed_number ')' { create_function(fTELL); }
  | tAND '(' expression ',' expression ')' { create_function(fAND); }
  | tOR '(' expression ',' expression ')' { create_function(fOR); }
  | tEOR '(' expression ',' expression ')' { create_function(fEOR); }
  | tTOKEN '(' string_expression ',' string_arrayref ',' string_expression ')' { cmd(TOKEN2); }
  | tTOKEN '(' string_expression ',' string_arrayref ')' { cmd(TOKEN); }
  | tSPLIT '(' string_expression ',' string_arrayref ',' string_expression ')' { cmd(SPLIT2); }
  | tSPLIT '(' string_expression ',' string_arrayref ')' { cmd(SPLIT); }
  | tEXECUTE '(' call_list ')' { create_execute(0); cmd(SWAP); cmd(POP); }
  | tOPEN '(' string_expression ')' { create_myopen(0); }
  | tOPEN '(' hashed_number ',' string_expression ')' { create_myopen(OPEN_NUMBER); }
  | tOPEN '(' string_expression ',' string_expression ')' { create_myopen(OPEN_MODE); }
  | tOPEN '(' hashed_number ',' string_expression ',' string_expression ')' { create_myopen(OPEN_NUMBER | OPEN_MODE); }
  | gui_function
  ;

string_function:
    tLEFT '(' string_expression ',' expression ')' { create_function(fLEFT); }
  | tRIGHT '(' string_expression ',' expression ')' { create_function(fRIGHT); }
  | tMID '(' string_expression ',' expression ',' expression ')' { create_function(fMID2); }
  | tMID '(' string_expression ',' expression ')' { create_function(fMID); }
  | tSTR '(' expression ')' { create_function(fSTR); }
  | tSTR '(' expression ',' string_expression ')' { create_function(fSTR2); }
  | tSTR '(' expression ',' string_expression ',' string_expression ')' { create_function(fSTR3); }
  | tINKEY { create_pushdbl(-1); create_function(fINKEY); }
  | tINKEY '(' ')' { create_pushdbl(-1); create_function(fINKEY); }
  | tINKEY '(' expression ')' { create_function(fINKEY); }
  | tCHR '(' expression ')' { create_function(fCHR); }
  | tUPPER '(' string_expression ')' { create_function(fUPPER); }
  | tLOWER '(' string_expression ')' { create_function(fLOWER); }
  | tLTRIM '(' string_expression ')' { create_function(fLTRIM); }
  | tRTRIM '(' string_expression ')' { create_function(fRTRIM); }
  | tTRIM '(' string_expression ')' { create_function(fTRIM); }
  | tSYSTEM '(' string_expression ')' { create_function(fSYSTEM); }
  | tDATE { create_function(fDATE); }
  | tDATE '(' ')' { create_function(fDATE); }
  | tTIME { create_function(fTIME); }
  | tTIME '(' ')' { create_function(fTIME); }
  | tPEEK2 '(' string_expression ')' { create_function(fPEEK2); }
  | tPEEK2 '(' string_expression ',' string_expression ')' { create_function(fPEEK3); }
  | tTOKENALT '(' string_scalar_or_array ',' string_expression ')' { cmd(TOKENALT2); }
  | tTOKENALT '(' string_scalar_or_array ')' { cmd(TOKENALT); }
  | tSPLITALT '(' string_scalar_or_array ',' string_expression ')' { cmd(SPLITALT2); }
  | tSPLITALT '(' string_scalar_or_array ')' { cmd(SPLITALT); }
  | tGETCHAR '(' expression ',' expression to expression ',' expression ')' { create_function(fGETCHAR); }
  | tHEX '(' expression ')' { create_function(fHEX); }
  | tBIN '(' expression ')' { create_function(fBIN); }
  | tEXECUTE2 '(' call_list ')' { create_execute(1); cmd(SWAP); cmd(POP); }
  | gui_string_function
  ;

/* ---------------------------------------------------------------- if */

if_clause:
    tIF expression { cmd(DECIDE); storelabel(); pushlabel(); }
    tTHEN { missing_endif++; missing_endif_line = yylineno; }
    statement_list { swap(); matchgoto(); swap(); poplabel(); }
    elsif_part else_part { poplabel(); }
    endif
  ;

short_if:
    tIF expression { fi_pending++; cmd(DECIDE); pushlabel(); }
    statement_list tENDIF { poplabel(); }
  ;

elsif_part:
    %empty
  | tELSIF expression maybe_then { cmd(DECIDE); pushlabel(); }
    statement_list { swap(); matchgoto(); swap(); poplabel(); }
    elsif_part
  ;

maybe_then: %empty | tTHEN ;

else_part:
    %empty
  | tELSE statement_list
  ;

endif:
    tENDIF { missing_endif--; }
  | tEOPROG { end_of_program_in("endif(s)", missing_endif, missing_endif_line); YYABORT; }
  ;

/* ---------------------------------------------------------------- loops */

for_loop:
    tFOR { missing_next++; missing_next_line = yylineno; }
    tSYMBOL tEQU {
      pushname(dotify($3, 0));
      cmd(RESETSKIPONCE);
      pushgoto();
      cmd(CONTINUE_HERE);
      create_break_mark(0, 1);
    }
    expression tTO expression step_part {
      for_variable = dotify($3, 0);
      const char *v = for_variable.c_str();
      cmd(SKIPONCE);
      pushlabel();
      cmd(STARTFOR);
      add_command(POPDBLSYM, v);
      poplabel();
      add_command(PUSHDBLSYM, v);
      cmd(FORINCREMENT);
      add_command(POPDBLSYM, v);
      add_command(PUSHDBLSYM, v);
      cmd(FORCHECK);
      cmd(DECIDE);
      pushlabel();
    }
    statement_list { swap(); popgoto(); poplabel(); }
    next next_symbol {
      create_break_mark(0, -1);
      cmd(BREAK_HERE);
      my_free($3);
    }
  ;

step_part:
    %empty { create_pushdbl(1); }
  | tSTEP expression
  ;

next:
    tNEXT { missing_next--; }
  | tEOPROG { end_of_program_in("next(s)", missing_next, missing_next_line); YYABORT; }
  ;

next_symbol:
    %empty { pop(stSTRING); }
  | tSYMBOL {
      StackEntry *e = pop(stSTRING);
      bool same = e->text && !strcmp((const char *)e->text, dotify($1, 0));
      my_free($1);
      if (!same) {
        error(L_ERROR, "'for' and 'next' do not match");
        YYABORT;
      }
    }
  ;

while_loop:
    tWHILE {
      cmd(CONTINUE_HERE);
      create_break_mark(0, 1);
      missing_wend++;
      missing_wend_line = yylineno;
      pushgoto();
    }
    '(' expression ')' { cmd(DECIDE); pushlabel(); }
    statement_list wend
  ;

wend:
    tWEND {
      missing_wend--;
      swap();
      popgoto();
      poplabel();
      create_break_mark(0, -1);
      cmd(BREAK_HERE);
    }
  | tEOPROG { end_of_program_in("wend(s)", missing_wend, missing_wend_line); YYABORT; }
  ;

repeat_loop:
    tREPEAT {
      cmd(CONTINUE_HERE);
      create_break_mark(0, 1);
      missing_until++;
      missing_until_line = yylineno;
      pushgoto();
    }
    statement_list until
  ;

until:
    tUNTIL '(' expression ')' {
      missing_until--;
      cmd(DECIDE);
      popgoto();
      create_break_mark(0, -1);
      cmd(BREAK_HERE);
    }
  | tEOPROG { end_of_program_in("until(s)", missing_until, missing_until_line); YYABORT; }
  ;

do_loop:
    tDO {
      cmd(CONTINUE_HERE);
      create_break_mark(0, 1);
      missing_loop++;
      missing_loop_line = yylineno;
      pushgoto();
    }
    statement_list loop
  ;

loop:
    tLOOP {
      missing_loop--;
      popgoto();
      create_break_mark(0, -1);
      cmd(BREAK_HERE);
    }
  | tEOPROG { end_of_program_in("loop(s)", missing_loop, missing_loop_line); YYABORT; }
  ;

/* ---------------------------------------------------------------- switch */

switch_number_or_string:
    tSWITCH {
      push_switch_id();
      cmd(PUSH_SWITCH_MARK);
      create_break_mark(0, 1);
      cmd(CONTINUE_CORRECTION);
    }
    number_or_string sep_list case_list default tSEND {
      create_break_mark(-1, 0);
      cmd(BREAK_HERE);
      create_break_mark(0, -1);
      cmd(BREAK_HERE);
      create_clean_switch_mark(0, 0);
      pop_switch_id();
    }
  ;

number_or_string: expression | string_expression ;

sep_list:
    tSEP { if ($1 >= 0) yylineno += $1; }
  | sep_list tSEP { if ($2 >= 0) yylineno += $2; }
  ;

case_list:
    %empty
  | case_list tCASE { create_break_mark(-1, 0); cmd(BREAK_HERE); }
    number_or_string {
      cmd(SWITCH_COMPARE);
      cmd(DECIDE);
      cmd(MINOR_BREAK);
      create_break_mark(1, 0);
    }
    statement_list { cmd(NEXT_CASE); }
  ;

default:
    %empty
  | tDEFAULT tSEP {
      if ($2 >= 0) yylineno += $2;
      create_break_mark(-1, 0);
      cmd(BREAK_HERE);
    }
    statement_list
  ;

/* ---------------------------------------------------------------- subroutines */

function_definition:
    export tSUB {
      missing_endsub++;
      missing_endsub_line = yylineno;
      pushlabel();
      report_missing(L_WARNING, "do not define a function in a loop or an if-statement");
      if (function_type) {
        error(L_ERROR, "nested functions not allowed");
        YYABORT;
      }
    }
    function_name {
      if (exported) create_sublink($4);
      create_label($4, USER_FUNCTION);
      cmd(PUSHSYMLIST);
      cmd(CLEARREFS);
      firstref = lastref = lastcmd;
      create_numparam();
    }
    '(' paramlist ')' { create_require(8); cmd(POP); }
    statement_list endsub {
      cmd(CLEARREFS);
      lastcmd->next_named = firstref;
      cmd(POPSYMLIST);
      create_retval(0, function_type);
      function_type = 0;
      cmd(RET_FROM_FUN);
      lastref = nullptr;
      create_endfunction();
      poplabel();
      my_free($4);
    }
  ;

export:
    %empty { exported = 0; }
  | tEXPORT { exported = 1; }
  | tRUNTIME_CREATED_SUB { exported = 0; }
  | tRUNTIME_CREATED_SUB tEXPORT { exported = 1; }
  ;

function_name:
    tSYMBOL {
      function_type = 1;
      my_free(current_function);
      current_function = qualified($1, 0);
      $$ = my_strdup(current_function);
      my_free($1);
    }
  | tSTRSYM {
      function_type = 2;
      my_free(current_function);
      current_function = qualified($1, 0);
      $$ = my_strdup(current_function);
      my_free($1);
    }
  ;

paramlist: %empty | paramitems ;

paramitems: paramitem | paramitems ',' paramitem ;

paramitem:
    tSYMBOL {
      create_require(3);
      create_makelocal(dotify($1, 0), 1);
      named(POPDBLSYM, $1, 0);
      my_free($1);
    }
  | tSTRSYM {
      create_require(1);
      create_makelocal(dotify($1, 0), 0);
      named(POPSTRSYM, $1, 0);
      my_free($1);
    }
  | tSYMBOL '(' ')' { create_require(4); create_arraylink(dotify($1, 0), 4); my_free($1); }
  | tSTRSYM '(' ')' { create_require(2); create_arraylink(dotify($1, 0), 2); my_free($1); }
  ;

endsub:
    tENDSUB { missing_endsub--; }
  | tEOPROG {
      if (missing_endsub > 0) end_of_program_in("end-sub(s)", missing_endsub, missing_endsub_line);
      YYABORT;
    }
  ;

/* ---------------------------------------------------------------- graphical interface
   Each statement compiles its arguments in source order and appends its own
   command; each function appends a FUNCTION with its code. A rectangle is
   two coordinate pairs joined by a comma or by 'to'. A function's last
   argument written without parentheses takes in every operator after it
   (tGUIARG ranks below them all). */

rect:
    coordinates ',' coordinates
  | coordinates tTO coordinates
  ;

gui_statement:
    tWINDOW tOPEN rect ',' string_expression ',' string_expression { create_openwin(); }
  | tWINDOW tCLOSE string_expression { cmd(CLOSEWIN); }
  | tWINDOW tSET string_expression ',' string_expression { cmd(WINSET4); }
  | tWINDOW tSET string_expression ',' string_expression ',' string_expression { cmd(WINSET1); }
  | tWINDOW tSET string_expression ',' string_expression ',' expression ',' expression { cmd(WINSET3); }
  | tBUTTON rect ',' string_expression ',' string_expression ',' string_expression { cmd(CREATEBUTTON); }
  | tBUTTON tIMAGE coordinates ',' string_expression ',' string_expression ',' string_expression ',' string_expression ',' string_expression { cmd(BUTTONIMAGE); }
  | tMENU string_expression ',' string_expression ',' string_expression ',' string_expression { cmd(CREATEMENU); }
  | tMENU tSET string_expression ',' expression ',' string_expression { cmd(MENU2); }
  | tMENU tSET string_expression ',' string_expression ',' string_expression ',' string_expression { cmd(MENU3); }
  | tCHECKBOX coordinates ',' string_expression ',' string_expression ',' expression ',' string_expression { cmd(CREATECHECKBOX); }
  | tCHECKBOX tIMAGE coordinates ',' string_expression ',' string_expression ',' string_expression ',' string_expression ',' string_expression ',' expression ',' string_expression { cmd(CHECKBOXIMAGE); }
  | tCHECKBOX tSET string_expression ',' expression { cmd(CHECKBOXSET); }
  | tRADIOBUTTON coordinates ',' string_expression ',' string_expression ',' expression ',' string_expression { cmd(CREATERADIOBUTTON); }
  | tRADIOBUTTON tSET string_expression ',' expression { cmd(RADIOSET); }
  | tTEXTCONTROL rect ',' string_expression ',' string_expression ',' string_expression ',' string_expression { cmd(CREATETEXTCONTROL); }
  | tTEXTCONTROL tSET string_expression ',' string_expression { cmd(TEXTCONTROL2); }
  | tTEXTCONTROL tSET string_expression ',' expression { cmd(TEXTCONTROL3); }
  | tTEXTCONTROL tCLEAR string_expression { cmd(TEXTCONTROL4); }
  | tLISTBOX rect ',' string_expression ',' expression ',' string_expression { cmd(CREATELISTBOX); }
  | tLISTBOX tCLEAR string_expression { cmd(CLEARITEMS); }
  | tLISTBOX tADD string_expression ',' string_expression { cmd(LISTBOXADD1); }
  | tLISTBOX tADD string_expression ',' expression ',' string_expression { cmd(LISTBOXADD2); }
  | tLISTBOX tREMOVE string_expression ',' string_expression { cmd(REMOVEITEM); }
  | tLISTBOX tREMOVE string_expression ',' expression { cmd(LISTBOXREMOVE); }
  | tLISTBOX tSELECT string_expression ',' expression { cmd(LISTBOXSELECT); }
  | tLISTBOX tSORT string_expression { cmd(LISTSORT); }
  | tDROPBOX rect ',' string_expression ',' string_expression ',' string_expression { cmd(CREATEDROPBOX); }
  | tDROPBOX tADD string_expression ',' string_expression { cmd(CREATEITEM); }
  | tDROPBOX tCLEAR string_expression { cmd(DROPBOXCLEAR); }
  | tDROPBOX tREMOVE string_expression ',' expression { cmd(DROPBOXREMOVE); }
  | tDROPBOX tSELECT string_expression ',' expression { cmd(DROPBOXSELECT); }
  | tALERT string_expression ',' string_expression ',' string_expression { cmd(CREATEALERT); }
  | tTEXT coordinates ',' string_expression ',' string_expression ',' string_expression { cmd(TEXT); }
  | tTEXT rect ',' string_expression ',' string_expression ',' string_expression { cmd(TEXT2); }
  | tTEXT tSET string_expression ',' string_expression { cmd(TEXTALIGN); }
  | tLOCALIZE { cmd(LOCALIZE); }
  | tLOCALIZE string_expression { cmd(LOCALIZE2); }
  | tDRAW tTEXT coordinates ',' string_expression ',' string_expression { cmd(DRAWTEXT); }
  | tDRAW tRECT rect ',' string_expression { cmd(DRAWRECT); }
  | tDRAW tFLUSH string_expression { cmd(DRAWCLEAR); }
  | tDRAW tSET string_expression ',' string_expression { cmd(DRAWSET1); }
  | tDRAW tSET expression ',' string_expression { cmd(DRAWSET2); }
  | tDRAW tSET string_expression ',' expression ',' expression ',' expression ',' string_expression { cmd(WINSET2); }
  | tDRAW tSET string_expression ',' expression { cmd(DRAWSET3); }
  | tDRAW tSET string_expression ',' string_expression ',' string_expression { cmd(DRAWSET4); }
  | tDRAW tDOT coordinates ',' string_expression { cmd(DOT); }
  | tDRAW tLINE rect ',' string_expression { cmd(LINE); }
  | tDRAW tCIRCLE coordinates ',' expression ',' string_expression { cmd(CIRCLE); }
  | tDRAW tELLIPSE coordinates ',' expression ',' expression ',' string_expression { cmd(DRAWELLIPSE); }
  | tDRAW tCURVE coordinates ',' coordinates ',' coordinates ',' coordinates ',' string_expression { cmd(DRAWCURVE); }
  | tDRAW tBITMAP coordinates ',' string_expression ',' string_expression ',' string_expression { cmd(BITMAPDRAW); }
  | tDRAW tBITMAP rect ',' string_expression ',' string_expression ',' string_expression { cmd(BITMAPDRAW2); }
  | tLAYOUT string_expression ',' string_expression { cmd(SETLAYOUT); }
  | tSHORTCUT string_expression ',' string_expression ',' string_expression { cmd(SHORTCUT); }
  | tTEXTEDIT rect ',' string_expression ',' expression ',' string_expression { cmd(TEXTEDIT); }
  | tTEXTEDIT tADD string_expression ',' string_expression { cmd(TEXTADD); }
  | tTEXTEDIT tSET string_expression ',' string_expression { cmd(TEXTSET); }
  | tTEXTEDIT tSET string_expression ',' string_expression ',' expression { cmd(TEXTSET2); }
  | tTEXTEDIT tSET string_expression ',' string_expression ',' string_expression { cmd(TEXTSET3); }
  | tTEXTEDIT tCOLOUR string_expression ',' string_expression ',' string_expression { cmd(TEXTCOLOR1); }
  | tTEXTEDIT tCOLOUR string_expression ',' string_expression ',' expression ',' expression ',' expression { cmd(TEXTCOLOR2); }
  | tTEXTEDIT tCLEAR string_expression { cmd(TEXTCLEAR); }
  | tVIEW rect ',' string_expression ',' string_expression { cmd(VIEW); }
  | tVIEW tREMOVE string_expression { cmd(WINCLEAR); }
  | tVIEW tDROPZONE string_expression { cmd(DROPZONE); }
  | tBOXVIEW rect ',' string_expression ',' string_expression ',' expression ',' string_expression { cmd(BOXVIEW); }
  | tTABVIEW rect ',' string_expression ',' string_expression ',' string_expression { cmd(TAB); }
  | tTABVIEW tSET string_expression ',' expression { cmd(TABSET); }
  | tTABVIEW tADD string_expression ',' string_expression { cmd(TABADD); }
  | tTABVIEW tREMOVE string_expression ',' expression { cmd(TABDEL); }
  | tSLIDER rect ',' string_expression ',' string_expression ',' expression ',' expression ',' string_expression { cmd(SLIDER1); }
  | tSLIDER rect ',' string_expression ',' string_expression ',' expression ',' expression ',' string_expression ',' string_expression { cmd(SLIDER2); }
  | tSLIDER tLABEL string_expression ',' string_expression ',' string_expression { cmd(SLIDER3); }
  | tSLIDER tSET string_expression ',' string_expression ',' expression { cmd(SLIDER4); }
  | tSLIDER tCOLOUR string_expression ',' string_expression ',' expression ',' expression ',' expression { cmd(SLIDER5); }
  | tSLIDER tSET string_expression ',' expression { cmd(SLIDER6); }
  | tLAUNCH string_expression { cmd(LAUNCH); }
  | tOPTION tSET string_expression ',' string_expression ',' string_expression { cmd(OPTION1); }
  | tOPTION tCOLOUR string_expression ',' string_expression ',' expression ',' expression ',' expression { cmd(OPTION2); }
  | tOPTION tSET string_expression ',' string_expression { cmd(OPTION4); }
  | tOPTION tSET string_expression ',' string_expression ',' expression { cmd(OPTION5); }
  | tOPTION tSET string_expression ',' string_expression ',' expression ',' expression { cmd(OPTION3); }
  | tBITMAP coordinates ',' string_expression { cmd(BITMAP); }
  | tBITMAP tGETNUM rect ',' string_expression ',' string_expression { cmd(BITMAPGET); }
  | tBITMAP tGETNUM expression ',' string_expression ',' string_expression { cmd(BITMAPGET2); }
  | tBITMAP tGETNUM string_expression ',' string_expression ',' string_expression { cmd(BITMAPGETICON); }
  | tBITMAP tREMOVE string_expression { cmd(BITMAPREMOVE); }
  | tSCREENSHOT rect ',' string_expression { cmd(SCREENSHOT); }
  | tCANVAS rect ',' string_expression ',' string_expression { cmd(CANVAS); }
  | tCOLORCONTROL coordinates ',' string_expression ',' string_expression { cmd(COLORCONTROL1); }
  | tCOLORCONTROL tSET string_expression ',' expression ',' expression ',' expression { cmd(COLORCONTROL2); }
  | tTREEBOX rect ',' string_expression ',' expression ',' string_expression { cmd(TREEBOX1); }
  | tTREEBOX tADD string_expression ',' string_expression { cmd(TREEBOX2); }
  | tTREEBOX tADD string_expression ',' string_expression ',' string_expression ',' expression { cmd(TREEBOX3); }
  | tTREEBOX tADD string_expression ',' string_expression ',' expression ',' expression ',' expression { cmd(TREEBOX13); }
  | tTREEBOX tADD string_expression ',' string_expression ',' expression { cmd(TREEBOX12); }
  | tTREEBOX tCLEAR string_expression { cmd(TREEBOX4); }
  | tTREEBOX tREMOVE string_expression ',' string_expression { cmd(TREEBOX5); }
  | tTREEBOX tSELECT string_expression ',' expression { cmd(TREEBOX7); }
  | tTREEBOX tREMOVE string_expression ',' expression { cmd(TREEBOX8); }
  | tTREEBOX tREMOVE string_expression ',' string_expression ',' string_expression { cmd(TREEBOX9); }
  | tTREEBOX tEXPAND string_expression ',' string_expression { cmd(TREEBOX10); }
  | tTREEBOX tCOLLAPSE string_expression ',' string_expression { cmd(TREEBOX11); }
  | tTREEBOX tSORT string_expression { cmd(TREESORT); }
  | tTOOLTIP string_expression ',' string_expression { cmd(TOOLTIP); }
  | tTOOLTIP tCOLOUR string_expression ',' expression ',' expression ',' expression { cmd(TOOLTIPCOLOR); }
  | tCOLUMNBOX rect ',' string_expression ',' expression ',' string_expression ',' string_expression { cmd(FILEBOX); }
  | tCOLUMNBOX tADD string_expression ',' expression ',' expression ',' expression ',' string_expression { cmd(COLUMNBOXADD); }
  | tCOLUMNBOX tCOLUMN string_expression ',' string_expression ',' expression ',' expression ',' expression ',' expression ',' string_expression { cmd(FILEBOXADD2); }
  | tCOLUMNBOX tCLEAR string_expression { cmd(FILEBOXCLEAR); }
  | tCOLUMNBOX tREMOVE string_expression ',' expression { cmd(COLUMNBOXREMOVE); }
  | tCOLUMNBOX tSELECT string_expression ',' expression { cmd(COLUMNBOXSELECT); }
  | tCOLUMNBOX tCOLOUR string_expression ',' string_expression ',' expression ',' expression ',' expression { cmd(COLUMNBOXCOLOR); }
  | tCALENDAR coordinates ',' string_expression ',' string_expression ',' string_expression ',' string_expression { cmd(CALENDAR1); }
  | tCALENDAR tSET string_expression ',' string_expression { cmd(CALENDAR3); }
  | tSCROLLBAR string_expression ',' expression ',' string_expression { cmd(SCROLLBAR); }
  | tSCROLLBAR tSET string_expression ',' string_expression ',' expression { cmd(SCROLLBARSET1); }
  | tSCROLLBAR tSET string_expression ',' string_expression ',' expression ',' expression { cmd(SCROLLBARSET2); }
  | tSCROLLBAR tSET string_expression ',' string_expression { cmd(SCROLLBARSET3); }
  | tSUBMENU string_expression ',' string_expression ',' string_expression ',' string_expression ',' string_expression { cmd(SUBMENU1); }
  | tSUBMENU tSET string_expression ',' string_expression ',' expression ',' string_expression { cmd(SUBMENU2); }
  | tSUBMENU tSET string_expression ',' string_expression ',' string_expression ',' string_expression ',' string_expression { cmd(SUBMENU3); }
  | tSTATUSBAR rect ',' string_expression ',' string_expression ',' string_expression ',' string_expression { cmd(STATUSBAR); }
  | tSTATUSBAR tSET string_expression ',' string_expression ',' string_expression ',' expression { cmd(STATUSBARSET); }
  | tSTATUSBAR tSET string_expression ',' expression ',' expression ',' expression { cmd(STATUSBARSET3); }
  | tSPINCONTROL coordinates ',' string_expression ',' string_expression ',' expression ',' expression ',' expression ',' string_expression { cmd(SPINCONTROL1); }
  | tSPINCONTROL tSET string_expression ',' expression { cmd(SPINCONTROL2); }
  | tCLIPBOARD tCOPY string_expression { cmd(CLIPBOARDCOPY); }
  | tPRINTER tSETUP string_expression { cmd(PRINTERCONFIG); }
  | tMOUSE tSET string_expression { cmd(MOUSESET); }
  | tSOUND tSTOP expression { cmd(SOUNDSTOP); }
  | tSOUND tWAIT expression { cmd(SOUNDWAIT); }
  | tSPLITVIEW rect ',' string_expression ',' expression ',' expression ',' string_expression { cmd(SPLITVIEW1); }
  | tSPLITVIEW tSET string_expression ',' string_expression ',' expression { cmd(SPLITVIEW2); }
  | tSPLITVIEW tSET string_expression ',' string_expression ',' expression ',' expression { cmd(SPLITVIEW3); }
  | tSTACKVIEW rect ',' string_expression ',' expression ',' string_expression { cmd(STACKVIEW1); }
  | tSTACKVIEW tSET string_expression ',' expression { cmd(STACKVIEW2); }
  | tTEXTURL coordinates ',' string_expression ',' string_expression ',' string_expression ',' string_expression { cmd(TEXTURL1); }
  | tTEXTURL tCOLOUR string_expression ',' string_expression ',' expression ',' expression ',' expression { cmd(TEXTURL2); }
  ;

gui_function:
    tWINDOW tCOUNT { create_function(fWINDOWCOUNT); }
  | tWINDOW tGETNUM string_expression ',' string_expression %prec tGUIARG { create_function(fWINDOWGETNUM); }
  | tLISTBOX tCOUNT string_expression %prec tGUIARG { create_function(fLISTBOXCOUNT); }
  | tLISTBOX tGETNUM string_expression %prec tGUIARG { create_function(fLISTBOXGETNUM); }
  | tDROPBOX tCOUNT string_expression %prec tGUIARG { create_function(fDROPBOXCOUNT); }
  | tDROPBOX tGETNUM string_expression %prec tGUIARG { create_function(fDROPBOXGETNUM); }
  | tALERT string_expression ',' string_expression ',' string_expression ',' string_expression ',' string_expression %prec tGUIARG { create_function(fALERT); }
  | tDRAW tIMAGE coordinates ',' string_expression ',' string_expression %prec tGUIARG { create_function(fDRAWIMAGE); }
  | tDRAW tIMAGE rect ',' string_expression ',' string_expression %prec tGUIARG { create_function(fDRAWIMAGE2); }
  | tDRAW tGETNUM string_expression ',' string_expression ',' string_expression %prec tGUIARG { create_function(fDRAWGETNUM2); }
  | tDRAW tGETNUM string_expression ',' string_expression %prec tGUIARG { create_function(fDRAWGETNUM); }
  | tDRAW tGETNUM coordinates ',' string_expression ',' string_expression %prec tGUIARG { create_function(fDRAWGETNUM3); }
  | tTEXTEDIT tGETNUM string_expression ',' string_expression %prec tGUIARG { create_function(fTEXTEDITGETNUM); }
  | tTEXTEDIT tGETNUM string_expression ',' string_expression ',' expression %prec tGUIARG { create_function(fTEXTEDITGETNUM2); }
  | tTEXTEDIT tGETNUM string_expression ',' string_expression ',' string_expression %prec tGUIARG { create_function(fTEXTEDITGETNUM3); }
  | tVIEW tGETNUM string_expression ',' string_expression %prec tGUIARG { create_function(fVIEWGETNUM); }
  | tTABVIEW tGETNUM string_expression %prec tGUIARG { create_function(fTABVIEWGETNUM); }
  | tSLIDER tGETNUM string_expression %prec tGUIARG { create_function(fSLIDERGETNUM); }
  | tBITMAP tSAVE string_expression ',' string_expression ',' string_expression %prec tGUIARG { create_function(fBITMAPSAVE); }
  | tBITMAP tIMAGE string_expression ',' string_expression %prec tGUIARG { create_function(fBITMAPIMAGE); }
  | tBITMAP tGETNUM string_expression ',' string_expression %prec tGUIARG { create_function(fBITMAPGETNUM); }
  | tBITMAP tCOLOUR expression ',' expression ',' string_expression ',' string_expression %prec tGUIARG { create_function(fBITMAPCOLOUR); }
  | tCOLORCONTROL tGETNUM string_expression ',' string_expression %prec tGUIARG { create_function(fCOLORCONTROLGETNUM); }
  | tTREEBOX tCOUNT string_expression %prec tGUIARG { create_function(fTREEBOXCOUNT); }
  | tTREEBOX tGETNUM string_expression %prec tGUIARG { create_function(fTREEBOXGETNUM); }
  | tTREEBOX tGETNUM string_expression ',' string_expression ',' expression %prec tGUIARG { create_function(fTREEBOXGETNUM2); }
  | tCOLUMNBOX tCOUNT string_expression %prec tGUIARG { create_function(fCOLUMNBOXCOUNT); }
  | tCOLUMNBOX tGETNUM string_expression %prec tGUIARG { create_function(fCOLUMNBOXGETNUM); }
  | tSCROLLBAR tGETNUM string_expression ',' string_expression %prec tGUIARG { create_function(fSCROLLBARGETNUM); }
  | tSPINCONTROL tGETNUM string_expression %prec tGUIARG { create_function(fSPINCONTROLGETNUM); }
  | tPRINTER string_expression ',' string_expression ',' string_expression %prec tGUIARG { create_function(fPRINTER); }
  | tSOUND tPLAY string_expression %prec tGUIARG { create_function(fSOUNDPLAY); }
  | tSPLITVIEW tGETNUM string_expression ',' string_expression %prec tGUIARG { create_function(fSPLITVIEWGETNUM); }
  | tSTACKVIEW tGETNUM string_expression %prec tGUIARG { create_function(fSTACKVIEWGETNUM); }
  | tSVG rect ',' string_expression ',' string_expression %prec tGUIARG { create_function(fSVG); }
  | tISMOUSEIN string_expression %prec tGUIARG { create_function(fISMOUSEIN); }
  | tNUMMESSAGE tMSEND string_expression ',' string_expression %prec tGUIARG { create_function(fMESSAGESEND); }
  | tTHREAD tREMOVE string_expression ',' expression %prec tGUIARG { create_function(fTHREADREMOVE); }
  | tTHREAD tGETNUM string_expression ',' string_expression %prec tGUIARG { create_function(fTHREADGETNUM); }
  | tISCOMPUTERON { create_function(fISCOMPUTERON); }
  ;

gui_string_function:
    tTEXTCONTROL tGET string_expression %prec tGUIARG { create_function(fTEXTCONTROLGET); }
  | tLISTBOX tGET string_expression ',' expression %prec tGUIARG { create_function(fLISTBOXGET); }
  | tDROPBOX tGET string_expression ',' expression %prec tGUIARG { create_function(fDROPBOXGET); }
  | tDRAW tGET string_expression %prec tGUIARG { create_function(fDRAWGET); }
  | tTEXTEDIT tGET string_expression %prec tGUIARG { create_function(fTEXTEDITGET); }
  | tTEXTEDIT tGET string_expression ',' expression %prec tGUIARG { create_function(fTEXTEDITGET3); }
  | tTEXTEDIT tGET string_expression ',' string_expression %prec tGUIARG { create_function(fTEXTEDITGET2); }
  | tTREEBOX tGET string_expression ',' expression %prec tGUIARG { create_function(fTREEBOXGET); }
  | tCOLUMNBOX tGET string_expression ',' expression ',' expression %prec tGUIARG { create_function(fCOLUMNBOXGET); }
  | tCALENDAR tGET string_expression %prec tGUIARG { create_function(fCALENDARGET); }
  | tCLIPBOARD tPASTE { create_function(fCLIPBOARDPASTE); }
  | tMOUSE tMESSAGE { create_function(fMOUSEMESSAGE); }
  | tMOUSE tMESSAGE '(' ')' { create_function(fMOUSEMESSAGE); }
  | tMOUSE tMESSAGE string_expression %prec tGUIARG { create_function(fMOUSEMESSAGE2); }
  | tMESSAGE { create_function(fMESSAGE); }
  | tMESSAGE '(' ')' { create_function(fMESSAGE); }
  | tTRANSLATE '(' string_expression ')' { create_function(fTRANSLATE); }
  | tFILEPANEL string_expression ',' string_expression ',' string_expression %prec tGUIARG { create_function(fFILEPANEL); }
  | tFILEPANEL string_expression ',' string_expression ',' string_expression ',' string_expression %prec tGUIARG { create_function(fFILEPANEL2); }
  | tKEYBOARD tMESSAGE string_expression %prec tGUIARG { create_function(fKEYBOARDMESSAGE); }
  | tPOPUPMENU coordinates ',' string_expression ',' string_expression %prec tGUIARG { create_function(fPOPUPMENU); }
  ;

%%

static void return_from_subroutine(int supplied) {
  if (current_switch_id) create_clean_switch_mark(supplied ? 1 : 0, 1);
  cmd(CLEARREFS);
  lastcmd->next_named = firstref;
  cmd(POPSYMLIST);
  create_retval(supplied, function_type);
  cmd(RET_FROM_FUN);
}

static void end_of_program_in(const char *what, int count, int line) {
  error(L_ERROR, strf("%d %s are missing (last at line %d)", count, what, line));
}

static void string_literal(char *text) {
  if (!text) {
    error(L_ERROR, "String not terminated");
    create_pushstr("");
    return;
  }
  create_pushstr(text);
  my_free(text);
}

static double digits_value(const char *digits) { return strtod(digits, nullptr); }

/* a stream number written as digits, converted like any integer argument */
static int stream_digits(const char *digits) { return to_int(strtod(digits, nullptr)); }

void yyerror(const char *message) {
  // the parser's stack is bounded (YYMAXDEPTH): text nested beyond it
  if (message && !strcmp(message, "memory exhausted")) {
    error(L_ERROR, "expression too complex");
    return;
  }
  std::string s = message ? message : "syntax error";
  s += " at ";
  const char *t = last_token_text();
  if (!*t || *t == '\n') {
    s += "end of line";
  } else {
    s += '"';
    for (const unsigned char *p = (const unsigned char *)t; *p; p++) {
      if (!isprint(*p)) {
        s += strf("0x%02x", *p);
        break;
      }
      s += (char)*p;
    }
    s += '"';
  }
  snprintf(string, STRING_SIZE, "%s", s.c_str());
  error(L_ERROR, string);
}

int compile_program(void) {
  yydebug = bison_trace;
  return yyparse();
}

void reset_parser(void) { for_variable.clear(); }
