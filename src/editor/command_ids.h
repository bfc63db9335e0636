#pragma once

// The ids of the menu commands and of the N-segment scheme radio buttons.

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
constexpr int CMD_COMB = 30;           // "Affichage" / "Peigne de courbure"
constexpr int CMD_ANALYSIS = 31;       // "Affichage" / "Analyse de courbure"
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
constexpr int CMD_RECOVER = 54;        // "Reprendre la dernière session"
constexpr int CMD_UNDO = 55;           // "Annuler"
constexpr int CMD_REDO = 56;           // "Rétablir"
constexpr int CMD_HELP = 100;          // "Aide"
constexpr int CMD_COPY = 40001;        // "Copier"

// --- Control ids of the N-segment scheme radio buttons (option = id - 1007).
constexpr int N_RADIO_FIRST = 1007;   // "degré 64..45"
constexpr int N_RADIO_6MINLC = 1015;  // "degré 6 minL-C", first of the three mixed schemes
constexpr int N_RADIO_LAST = 1017;    // "degré 65..6 minL-C"
