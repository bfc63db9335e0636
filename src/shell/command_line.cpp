// The command line: a document to open, or --help and --version, which
// answer on the terminal.
#include "shell/shell.h"

namespace {

constexpr const char* USAGE =
    "Usage : orvanel [FICHIER.json]\n"
    "        orvanel --help | --version\n";

constexpr const char* HELP =
    "\n"
    "Ouvre la fenêtre d'Orvanel : les points se placent à la souris (Ctrl + clic\n"
    "droit), la trajectoire qui passe par eux est recalculée et redessinée à chaque\n"
    "changement ; le menu « Aide » (F1) donne les gestes de la souris.\n"
    "\n"
    "FICHIER.json  le document à ouvrir ; s'il n'existe pas, un nouveau travail de\n"
    "              ce nom, écrit au premier enregistrement.\n"
    "--help        ce texte.\n"
    "--version     la version du programme.\n";

}  // namespace

terminal_answer terminal_option(const std::string& argument)
{
    // Returned as constructed when the argument is not taken for an option, as with a plain file
    // name or an empty string.
    terminal_answer a;
    if (argument == "--help" || argument == "-h") {
        a.kind = TERMINAL_OUT;
        // One operand must be a std::string: two char pointers cannot be joined with +.
        a.text = std::string(USAGE) + HELP;
    } else if (argument == "--version") {
        a.kind = TERMINAL_OUT;
        a.text = std::string("orvanel ") + ORVANEL_VERSION + "\n";
    } else if (argument.size() > 1 && argument[0] == '-' && argument.find(' ') == std::string::npos) {
        // "-x" is refused here, but a lone "-" and a dash argument holding a space, such as "-x
        // y.json", do not get this far and remain possible file names.
        a.kind = TERMINAL_ERROR;
        a.text = "orvanel : option inconnue " + quoted(argument) + "\n" + USAGE;
    }
    return a;
}
