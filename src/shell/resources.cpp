// The menu "MenuSpline", its shortcuts "AccelSpline" and the scheme dialog
// template 101, as data tables.
#include "shell/resources.h"

namespace {

// Holds the menu, shortcut and dialog tables as constant data, some written out and some computed
// from others when the program starts. The scheme dialog is the base: native_schemes_dialog copies
// it and moves some controls, and compare_dialog_of widens either version with a column of
// continuity types and a row of buttons. Objects in one source file are initialised in the order
// they are defined, so a derived table has to stay below the table it copies. Positions and sizes
// are in dialog units.
constexpr DWORD GROUPBOX = BS_GROUPBOX;
constexpr DWORD RADIO = BS_AUTORADIOBUTTON;
// WS_GROUP starts a new group: selecting an automatic radio button clears the others up to the
// next control with WS_GROUP, so a set of choices has to begin with this style to stay
// independent.
constexpr DWORD FIRST_RADIO = BS_AUTORADIOBUTTON | WS_GROUP;
constexpr DWORD VBAR = SBS_VERT | WS_TABSTOP;
constexpr DWORD FIELD = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// BS_DEFPUSHBUTTON makes Enter press this button, and WS_GROUP ends a radio group listed before
// it, as in point_dialog.
constexpr DWORD OK_BUTTON = BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP;
constexpr DWORD BUTTON = BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD DIALOG_STYLE = WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

}  // namespace

// "&" marks the key that opens a menu with Alt, or chooses an item in an
// open menu.
const MENU_RESOURCE menu_spline = {
    {"&Fenêtre",
     {{"&Ouvrir…\tCtrl+O", CMD_OPEN},
      {"&Enregistrer\tCtrl+S", CMD_SAVE},
      {"Enregistrer &sous…\tCtrl+Shift+S", CMD_SAVE_AS},
      {"E&xporter…", CMD_EXPORT},
      {"&Importer des points…", CMD_IMPORT},
      {"Exporter en &DXF…", CMD_EXPORT_DXF},
      {"Exporter en &G-code…", CMD_EXPORT_GCODE},
      {"Exporter le &mouvement…", CMD_EXPORT_MOTION},
      {"&Reprendre une session…", CMD_RECOVER},
      MENU_SEPARATOR,
      {"&Annuler\tCtrl+Z", CMD_UNDO, MF_GRAYED},
      {"Ré&tablir\tCtrl+Y", CMD_REDO, MF_GRAYED},
      MENU_SEPARATOR,
      {"&Copier\tCtrl+C", CMD_COPY},
      {"&Fin\tCtrl+Q", CMD_QUIT}}},
    {"Type &continuité",
     {{"Continuité C&2 ", CMD_C2},
      {"C2 &lissante", CMD_C2_SMOOTH},
      {"Continuité C&3", CMD_C3},
      {"C3 l&issante", CMD_C3_SMOOTH},
      {"C2 &tolérance", CMD_C2_TOL},
      {"C3 t&olérance", CMD_C3_TOL}}},
    {"Type &segment",
     {{"&Droite/Pol", CMD_LINE},
      {"&Cercle/Pol", CMD_CIRCLE},
      {"&Orthodromie/Pol", CMD_ORTHO},
      MENU_SEPARATOR,
      {"&Point…", CMD_POINT}}},
    {"Contraintes &début",
     {{"&Tangente", CMD_START_TANGENT}, {"&Courbure nulle", CMD_START_ZEROCURV}, {"&Neant", CMD_START_NONE}}},
    {"Contraintes fi&n",
     {{"&Tangente", CMD_END_TANGENT}, {"&Courbure nulle", CMD_END_ZEROCURV}, {"&Neant", CMD_END_NONE}}},
    {"&Affichage",
     {{"&Peigne de courbure", CMD_COMB},
      {"&Analyse de courbure", CMD_ANALYSIS},
      {"A&fficher les points", CMD_MARKERS},
      {"&Dialogue des schémas", CMD_SCHEMES},
      {"Co&mparer avec…", CMD_COMPARE},
      {"&Ne plus comparer", CMD_NO_COMPARE},
      MENU_SEPARATOR,
      {"A&juster à la fenêtre\tCtrl+0", CMD_VIEW_FIT},
      {"&Zoom avant\tCtrl++", CMD_ZOOM_IN},
      {"Zoom a&rrière\tCtrl+-", CMD_ZOOM_OUT},
      {"&Taille réelle\tCtrl+1", CMD_VIEW_ACTUAL}}},
    {"&Mouvement",
     {{"&Limites de la machine…", CMD_LIMITS},
      {"&Profil de vitesse", CMD_PROFILE},
      {"&Couleur selon la vitesse", CMD_SPEED_COLOUR}}},
    {"A&ide", CMD_HELP},
};

// A control's row gives class, text, id, x, y, width, height and style. The order of the rows
// decides the radio groups: three begin at a FIRST_RADIO, and the last, ids 1007 to 1017, ends at
// the weight label's WS_GROUP. The texts of the weight label and the two values are placeholders
// that show_scheme_weights overwrites when it shows them.
const DIALOG_RESOURCE schemes_dialog = {
    "Fenêtre inopérante en continuité C2",
    8,
    "MS Sans Serif",
    0,
    0,
    218,
    160,
    WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT,
    {
        {"button", "Bi-segment std.", IDC_STATIC, 7, 7, 61, 50, GROUPBOX},
        {"button", "degré 5-6", IDC_BI_56, 13, 18, 52, 9, FIRST_RADIO},
        {"button", "degré 6-5", IDC_BI_65, 13, 29, 52, 9, RADIO},
        {"button", "Cf. N-segm.", IDC_BI_N, 13, 41, 51, 10, RADIO},
        {"button", "Tri-segment std.", IDC_STATIC, 7, 59, 61, 59, GROUPBOX},
        {"button", "degré 5-4-6", IDC_TRI_546, 13, 70, 50, 10, FIRST_RADIO},
        {"button", "degré 5-5-5", IDC_TRI_555, 13, 81, 50, 10, RADIO},
        {"button", "degré 6-4-5", IDC_TRI_645, 13, 93, 50, 10, RADIO},
        {"button", "Cf. N-segm.", IDC_TRI_N, 13, 104, 51, 10, RADIO},
        {"button", "N-segments std.", IDC_STATIC, 7, 120, 62, 36, GROUPBOX},
        {"button", "N-segments opt.", IDC_STATIC, 78, 8, 74, 148, GROUPBOX},
        {"button", "degré 64..45", 1007, 13, 129, 53, 10, FIRST_RADIO},
        {"button", "degré 54..46", 1008, 13, 141, 53, 10, RADIO},
        {"button", "degré 6 minC", 1009, 83, 20, 56, 10, RADIO},
        {"button", "degré 5 minC", 1010, 83, 33, 56, 10, RADIO},
        {"button", "degré 65..6 minC", 1011, 83, 46, 66, 10, RADIO},
        {"button", "degré 6 min L", 1012, 83, 68, 56, 10, RADIO},
        {"button", "degré 65..6 minL", 1014, 83, 94, 65, 10, RADIO},
        {"button", "degré 5 minL", 1013, 83, 81, 55, 10, RADIO},
        {"button", "degré 6 minL-C", 1015, 83, 112, 61, 10, RADIO},
        {"button", "degré 5 minL-C", 1016, 83, 125, 55, 10, RADIO},
        {"button", "degré 65..6 minL-C", 1017, 83, 138, 65, 10, RADIO},
        {"static", "1N1ouMuc", IDC_WEIGHT_LABEL, 156, 10, 26, 8, SS_CENTER | WS_GROUP},
        {"scrollbar", "", IDC_WEIGHT_BAR, 165, 20, 10, 118, VBAR},
        {"static", "99.00", IDC_WEIGHT_VALUE, 155, 143, 29, 9, SS_CENTER | WS_GROUP},
        {"static", "Cliss", IDC_CLISS_LABEL, 191, 10, 16, 8, SS_LEFT | WS_GROUP},
        {"scrollbar", "", IDC_CLISS_BAR, 189, 20, 10, 119, VBAR},
        {"static", "99.00", IDC_CLISS_VALUE, 181, 142, 31, 9, SS_CENTER | WS_GROUP},
    },
};

namespace {

constexpr int SESSION_ROW = 12;  // dialog units from one session to the next
constexpr int SESSION_TOP = 20;
// The buttons and the dialog's height hang from this value, so they follow SHOWN_SESSIONS; ten
// rows, for example, would give 20 + 12 * 10 = 140.
constexpr int SESSIONS_BOTTOM = SESSION_TOP + SESSION_ROW * SHOWN_SESSIONS;

// The radio buttons are created without text because session_dlg_proc fills one for each earlier
// session, found by IDC_SESSION_FIRST + i, and hides the rest; the ids must therefore stay
// consecutive.
std::vector<DIALOG_CONTROL> session_controls()
{
    std::vector<DIALOG_CONTROL> c = {
        {"static", "Sessions des dernières exécutions, la plus récente d'abord :", IDC_SESSIONS_LABEL, 7, 7, 266, 9,
         SS_LEFT | WS_GROUP},
    };
    // Rows start at 20, 32, 44 and so on, 10 high with 2 between them. Only the first has
    // WS_GROUP, which joins them into one choice.
    for (int i = 0; i < SHOWN_SESSIONS; ++i)
        c.push_back({"button", "", IDC_SESSION_FIRST + i, 12, SESSION_TOP + SESSION_ROW * i, 256, 10,
                     i == 0 ? FIRST_RADIO | WS_TABSTOP : RADIO});
    // WS_GROUP here closes the radio group, so the arrow keys do not run from the sessions into
    // the buttons.
    c.push_back({"button", "Reprendre", IDOK, 166, SESSIONS_BOTTOM + 4, 50, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP});
    c.push_back({"button", "Annuler", IDCANCEL, 223, SESSIONS_BOTTOM + 4, 50, 14, BS_PUSHBUTTON | WS_TABSTOP});
    return c;
}

// Where a control of the Windows template differs: its id (the group box
// by its text) and its new x and width.
struct native_place {
    // Several controls share IDC_STATIC, so for that id the text has to decide as well.
    int id;
    const char* text;
    int x;
    int cx;
};

// The platform draws "MS Sans Serif" 8 wider than the layer's font, and cuts
// a label at its control's edge where the layer condenses it: the column of
// the optimised N-segment schemes is 8 units wider, the weights move right
// and their values get the width of "10000.0000".
constexpr native_place native_places[] = {
    {IDC_STATIC, "N-segments opt.", 78, 82},
    {1009, nullptr, 83, 75},
    {1010, nullptr, 83, 75},
    {1011, nullptr, 83, 75},
    {1012, nullptr, 83, 75},
    {1014, nullptr, 83, 75},
    {1013, nullptr, 83, 75},
    {1015, nullptr, 83, 75},
    {1016, nullptr, 83, 75},
    {1017, nullptr, 83, 75},
    {IDC_WEIGHT_LABEL, nullptr, 164, 26},
    {IDC_WEIGHT_BAR, nullptr, 173, 10},
    {IDC_WEIGHT_VALUE, nullptr, 160, 36},
    {IDC_CLISS_LABEL, nullptr, 207, 16},
    {IDC_CLISS_BAR, nullptr, 205, 10},
    {IDC_CLISS_VALUE, nullptr, 198, 36},
};
// Has to hold the rightmost control, the Cliss value, which ends at 198 + 36 = 234.
constexpr int NATIVE_WIDTH = 238;

// Applies native_places to a copy of schemes_dialog. An entry that matches no control has no
// effect, so an id or group box text changed in the base table has to be changed in native_places
// too.
DIALOG_RESOURCE native_schemes_dialog()
{
    DIALOG_RESOURCE d = schemes_dialog;
    d.cx = NATIVE_WIDTH;
    for (DIALOG_CONTROL& c : d.controls)
        for (const native_place& p : native_places)
            if (c.id == p.id && (p.text == nullptr || c.text == p.text)) {
                // Only x and width change; y, height, style and order stay those of the base. The
                // Cliss value goes from x 181, width 31, to x 198, width 36.
                c.x = p.x;
                c.cx = p.cx;
            }
    return d;
}

}  // namespace

// The buttons start 4 below the last row and are 14 high, so the extra 24 leaves a margin of 6
// under them.
const DIALOG_RESOURCE sessions_dialog = {
    "Reprendre une session",
    8,
    "MS Sans Serif",
    0,
    0,
    280,
    SESSIONS_BOTTOM + 24,
    WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    session_controls(),
};

const DIALOG_RESOURCE schemes_dialog_native = native_schemes_dialog();

// FVIRTKEY makes the letter a virtual key, so Caps Lock does not matter, and the modifiers must
// match exactly, which keeps Ctrl+S apart from Ctrl+Shift+S. The shortcut text after the tab in
// menu_spline is display only, so a key changed here has to be changed there as well.
const ACCEL_RESOURCE accel_spline = {
    {FVIRTKEY | FCONTROL, 'O', CMD_OPEN},
    {FVIRTKEY | FCONTROL, 'S', CMD_SAVE},
    {FVIRTKEY | FCONTROL | FSHIFT, 'S', CMD_SAVE_AS},
    {FVIRTKEY | FCONTROL, 'Z', CMD_UNDO},
    {FVIRTKEY | FCONTROL, 'Y', CMD_REDO},
    {FVIRTKEY | FCONTROL | FSHIFT, 'Z', CMD_REDO},
    {FVIRTKEY | FCONTROL, 'C', CMD_COPY},
    {FVIRTKEY | FCONTROL, 'Q', CMD_QUIT},
    {FVIRTKEY, VK_F1, CMD_HELP},
    // The view: the digit row and the keypad; "+" with or without Shift,
    // as the key that carries it needs Shift on most layouts.
    {FVIRTKEY | FCONTROL, '0', CMD_VIEW_FIT},
    {FVIRTKEY | FCONTROL, VK_NUMPAD0, CMD_VIEW_FIT},
    {FVIRTKEY | FCONTROL, VK_OEM_PLUS, CMD_ZOOM_IN},
    {FVIRTKEY | FCONTROL | FSHIFT, VK_OEM_PLUS, CMD_ZOOM_IN},
    {FVIRTKEY | FCONTROL, VK_ADD, CMD_ZOOM_IN},
    {FVIRTKEY | FCONTROL, VK_OEM_MINUS, CMD_ZOOM_OUT},
    {FVIRTKEY | FCONTROL, VK_SUBTRACT, CMD_ZOOM_OUT},
    {FVIRTKEY | FCONTROL, '1', CMD_VIEW_ACTUAL},
    {FVIRTKEY | FCONTROL, VK_NUMPAD1, CMD_VIEW_ACTUAL},
};

// The analysis window's own shortcut: "Copier" of its drawing.
const ACCEL_RESOURCE accel_analysis = {
    {FVIRTKEY | FCONTROL, 'C', CMD_COPY},
};

// The label sits at y 9 and the field at y 7: the 2 units bring the label level with the text
// inside the bordered field.
const DIALOG_RESOURCE gcode_dialog = {
    "Exporter en G-code",
    8,
    "MS Sans Serif",
    0,
    0,
    170,
    62,
    DIALOG_STYLE,
    {
        {"static", "Tolérance de corde (mm) :", IDC_STATIC, 7, 9, 90, 8, SS_LEFT},
        {"edit", "0.01", IDC_GCODE_TOLERANCE, 100, 7, 63, 12, FIELD},
        {"static", "", IDC_GCODE_REASON, 7, 25, 156, 8, SS_LEFT},
        {"button", "OK", IDOK, 60, 41, 48, 14, OK_BUTTON},
        {"button", "Annuler", IDCANCEL, 115, 41, 48, 14, BUTTON},
    },
};

// The three radio buttons form one group, from WS_GROUP on "libre" to WS_GROUP on OK. The empty
// IDC_POINT_REASON between them is a static text and takes no focus.
const DIALOG_RESOURCE point_dialog = {
    "Point",
    8,
    "MS Sans Serif",
    0,
    0,
    190,
    124,
    DIALOG_STYLE,
    {
        {"static", "x :", IDC_STATIC, 7, 9, 80, 8, SS_LEFT},
        {"edit", "", IDC_POINT_X, 90, 7, 93, 12, FIELD | WS_GROUP},
        {"static", "y :", IDC_STATIC, 7, 25, 80, 8, SS_LEFT},
        {"edit", "", IDC_POINT_Y, 90, 23, 93, 12, FIELD},
        {"static", "Rayon de précision :", IDC_STATIC, 7, 41, 80, 8, SS_LEFT},
        {"edit", "", IDC_POINT_PREC, 90, 39, 93, 12, FIELD},
        {"button", "Segment suivant", IDC_STATIC, 7, 56, 176, 26, GROUPBOX},
        {"button", "libre", IDC_POINT_FREE, 15, 67, 50, 10, FIRST_RADIO | WS_TABSTOP},
        {"button", "droite", IDC_POINT_LINE, 70, 67, 50, 10, RADIO},
        {"button", "arc", IDC_POINT_ARC, 125, 67, 50, 10, RADIO},
        {"static", "", IDC_POINT_REASON, 7, 87, 176, 8, SS_LEFT},
        {"button", "OK", IDOK, 80, 103, 48, 14, OK_BUTTON},
        {"button", "Annuler", IDCANCEL, 135, 103, 48, 14, BUTTON},
    },
};

// Fields follow every 16 units, from 7 to 71 above the check box and from 101 to 149 below it, so
// a new row shifts what follows and the dialog's height.
const DIALOG_RESOURCE limits_dialog = {
    "Limites de la machine",
    8,
    "MS Sans Serif",
    0,
    0,
    210,
    200,
    DIALOG_STYLE,
    {
        {"static", "Avance (mm/s) :", IDC_STATIC, 7, 9, 110, 8, SS_LEFT},
        {"edit", "", IDC_LIMITS_FEED, 120, 7, 83, 12, FIELD},
        {"static", "Vitesse max. x (mm/s) :", IDC_STATIC, 7, 25, 110, 8, SS_LEFT},
        {"edit", "", IDC_LIMITS_VX, 120, 23, 83, 12, FIELD},
        {"static", "Vitesse max. y (mm/s) :", IDC_STATIC, 7, 41, 110, 8, SS_LEFT},
        {"edit", "", IDC_LIMITS_VY, 120, 39, 83, 12, FIELD},
        {"static", "Accélération max. x (mm/s²) :", IDC_STATIC, 7, 57, 110, 8, SS_LEFT},
        {"edit", "", IDC_LIMITS_AX, 120, 55, 83, 12, FIELD},
        {"static", "Accélération max. y (mm/s²) :", IDC_STATIC, 7, 73, 110, 8, SS_LEFT},
        {"edit", "", IDC_LIMITS_AY, 120, 71, 83, 12, FIELD},
        {"button", "Limiter le jerk", IDC_LIMITS_JERK, 7, 88, 120, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
        {"static", "Jerk max. x (mm/s³) :", IDC_STATIC, 7, 103, 110, 8, SS_LEFT},
        {"edit", "", IDC_LIMITS_JX, 120, 101, 83, 12, FIELD},
        {"static", "Jerk max. y (mm/s³) :", IDC_STATIC, 7, 119, 110, 8, SS_LEFT},
        {"edit", "", IDC_LIMITS_JY, 120, 117, 83, 12, FIELD},
        {"static", "Échelle (mm par unité) :", IDC_STATIC, 7, 135, 110, 8, SS_LEFT},
        {"edit", "", IDC_LIMITS_SCALE, 120, 133, 83, 12, FIELD},
        {"static", "Période (s) :", IDC_STATIC, 7, 151, 110, 8, SS_LEFT},
        {"edit", "", IDC_LIMITS_PERIOD, 120, 149, 83, 12, FIELD},
        {"static", "", IDC_LIMITS_REASON, 7, 166, 196, 8, SS_LEFT},
        {"button", "OK", IDOK, 47, 179, 48, 14, OK_BUTTON},
        {"button", "Appliquer", IDC_LIMITS_APPLY, 101, 179, 48, 14, BUTTON},
        {"button", "Annuler", IDCANCEL, 155, 179, 48, 14, BUTTON},
    },
};

namespace {

// The continuity types' column left of the scheme controls, and the buttons
// below them.
constexpr int COMPARE_TYPES_WIDTH = 84;
// 2 above the buttons, 14 for their height and 6 below.
constexpr int COMPARE_BUTTONS = 22;

// Puts the continuity types left of a scheme dialog and OK and Annuler under it. The scheme
// controls keep their ids, so show_scheme_weights and scroll_scheme_weights can work on this
// dialog too when given its handle.
DIALOG_RESOURCE compare_dialog_of(const DIALOG_RESOURCE& schemes)
{
    DIALOG_RESOURCE d = schemes;
    d.caption = "Comparer avec";
    d.style = DIALOG_STYLE;
    d.cx = schemes.cx + COMPARE_TYPES_WIDTH;
    d.cy = schemes.cy + COMPARE_BUTTONS;
    // The order fixes the ids: entry i becomes IDC_COMPARE_TYPE + i, and the loop's 6 has to match
    // the number of entries.
    const char* types[] = {"Continuité C2", "C2 lissante", "Continuité C3", "C3 lissante", "C2 tolérance", "C3 tolérance"};
    std::vector<DIALOG_CONTROL> c = {{"button", "Type de continuité", IDC_STATIC, 7, 7, 76, 84, GROUPBOX}};
    for (int i = 0; i < 6; ++i)
        c.push_back({"button", types[i], IDC_COMPARE_TYPE + i, 13, 19 + 12 * i, 66, 10,
                     i == 0 ? FIRST_RADIO | WS_TABSTOP : RADIO});
    // k is a copy, so the table passed in stays as it is. The first scheme radio button carries
    // WS_GROUP, which ends the group of types begun above.
    for (DIALOG_CONTROL k : schemes.controls) {
        k.x += COMPARE_TYPES_WIDTH;
        c.push_back(k);
    }
    const int y = schemes.cy + 2;
    // Counted from the right edge: in a width of 218 + 84 = 302, OK covers 192 to 240 and Annuler
    // 247 to 295, with 7 between them and 7 at the edge.
    c.push_back({"button", "OK", IDOK, d.cx - 110, y, 48, 14, OK_BUTTON});
    c.push_back({"button", "Annuler", IDCANCEL, d.cx - 55, y, 48, 14, BUTTON});
    d.controls = c;
    return d;
}

}  // namespace

const DIALOG_RESOURCE compare_dialog = compare_dialog_of(schemes_dialog);
const DIALOG_RESOURCE compare_dialog_native = compare_dialog_of(schemes_dialog_native);
