#pragma once

// The ids of the menu commands and of the N-segment scheme radio buttons.

#include "compute/compute.h"

// Menu command ids handled by apply_command.
constexpr int CMD_QUIT = 1;            // "Fin"
constexpr int CMD_LINE = 3;            // "Droite/Pol"
constexpr int CMD_CIRCLE = 4;          // "Cercle/Pol"
constexpr int CMD_START_TANGENT = 7;   // "Contraintes début" / "Tangente"
constexpr int CMD_END_TANGENT = 8;     // "Contraintes fin" / "Tangente"
constexpr int CMD_START_ZEROCURV = 9;  // "Contraintes début" / "Courbure nulle"
constexpr int CMD_END_ZEROCURV = 10;   // "Contraintes fin" / "Courbure nulle"
constexpr int CMD_START_NONE = 11;     // "Contraintes début" / "Neant"
constexpr int CMD_END_NONE = 12;       // "Contraintes fin" / "Neant"
constexpr int CMD_C2 = 13;             // "Continuité C2 "
constexpr int CMD_C2_SMOOTH = 14;      // "C2 lissante"
constexpr int CMD_C3 = 15;             // "Continuité C3"
constexpr int CMD_C3_SMOOTH = 16;      // "C3 lissante"
constexpr int CMD_ORTHO = 19;          // "Orthodromie/Pol"
constexpr int CMD_C2_TOL = 20;         // "C2 tolérance"
constexpr int CMD_C3_TOL = 21;         // "C3 tolérance"
constexpr int CMD_COMB = 30;           // "Affichage" / "Peigne de courbure"
constexpr int CMD_ANALYSIS = 31;       // "Affichage" / "Analyse de courbure"
constexpr int CMD_MARKERS = 32;        // "Affichage" / "Afficher les points"
constexpr int CMD_SCHEMES = 33;        // "Affichage" / "Dialogue des schémas" (handled by the shell)
constexpr int CMD_COMPARE = 34;        // "Affichage" / "Comparer avec…"
constexpr int CMD_NO_COMPARE = 35;     // "Affichage" / "Ne plus comparer"
constexpr int CMD_VIEW_FIT = 40;       // "Affichage" / "Ajuster à la fenêtre"
constexpr int CMD_ZOOM_IN = 41;        // "Affichage" / "Zoom avant"
constexpr int CMD_ZOOM_OUT = 42;       // "Affichage" / "Zoom arrière"
constexpr int CMD_VIEW_ACTUAL = 43;    // "Affichage" / "Taille réelle"
constexpr int CMD_OPEN = 50;           // "Fenêtre" / "Ouvrir…" (handled by the shell)
constexpr int CMD_SAVE = 51;           // "Enregistrer"
constexpr int CMD_SAVE_AS = 52;        // "Enregistrer sous…"
constexpr int CMD_EXPORT = 53;         // "Exporter…"
constexpr int CMD_RECOVER = 54;        // "Reprendre une session…"
constexpr int CMD_UNDO = 55;           // "Annuler"
constexpr int CMD_REDO = 56;           // "Rétablir"
constexpr int CMD_IMPORT = 70;         // "Importer des points…" (handled by the shell)
constexpr int CMD_EXPORT_DXF = 71;     // "Exporter en DXF…"
constexpr int CMD_EXPORT_GCODE = 72;   // "Exporter en G-code…"
constexpr int CMD_POINT = 73;          // "Type segment" / "Point…"
constexpr int CMD_HELP = 100;          // "Aide"
constexpr int CMD_COPY = 40001;        // "Copier"

// The continuity commands in menu order; a command's index is its
// continuity type (CONT_C2 .. CONT_C3_TOL).
inline constexpr int CONTINUITY_COMMANDS[] = {CMD_C2, CMD_C2_SMOOTH, CMD_C3, CMD_C3_SMOOTH, CMD_C2_TOL, CMD_C3_TOL};
inline constexpr int CONTINUITY_COMMAND_COUNT = 6;

// The continuity type of a continuity command, -1 for any other id.
constexpr int continuity_type_of(int id)
{
    for (int t = 0; t < CONTINUITY_COMMAND_COUNT; ++t)
        if (CONTINUITY_COMMANDS[t] == id)
            return t;
    return -1;
}
constexpr bool is_continuity_command(int id)
{
    return continuity_type_of(id) >= 0;
}
// The command of a continuity type CONT_C2 .. CONT_C3_TOL.
constexpr int continuity_command(int cont_type)
{
    return CONTINUITY_COMMANDS[cont_type];
}
// Whether a continuity command computes with the C2 schemes.
constexpr bool command_is_c2(int id)
{
    return cont_is_c2(continuity_type_of(id));
}
// The C3 command of the same kind as a C2 one (C2 to C3, C2 smoothing to
// C3 smoothing, C2 tolerance to C3 tolerance); a C3 command is its own.
constexpr int c3_command_of(int id)
{
    switch (id) {
    case CMD_C2: return CMD_C3;
    case CMD_C2_SMOOTH: return CMD_C3_SMOOTH;
    case CMD_C2_TOL: return CMD_C3_TOL;
    default: return id;
    }
}
// The C3 types that work with the three mixed N-segment schemes only.
constexpr bool command_takes_mixed_only(int id)
{
    return id == CMD_C3_SMOOTH || id == CMD_C3_TOL;
}
// The types whose points move within their radius, which Shift + drag sets.
constexpr bool command_moves_points(int id)
{
    return cont_moves_points(continuity_type_of(id));
}
constexpr bool command_is_tolerance(int id)
{
    return cont_is_tolerance(continuity_type_of(id));
}

// --- Control ids of the N-segment scheme radio buttons (option = id - 1007).
constexpr int N_RADIO_FIRST = 1007;   // "degré 64..45"
constexpr int N_RADIO_6MINLC = 1015;  // "degré 6 minL-C", first of the three mixed schemes
constexpr int N_RADIO_LAST = 1017;    // "degré 65..6 minL-C"
