// Build step: writes the manual page from its template and the option tables.
// Usage: quorlin-manpage TEMPLATE OUTPUT
#include "doc/manpage.h"

#include <fstream>
#include <iostream>
#include <sstream>

// The template is read whole through the input stream's buffer; a missing file leaves nothing
// written and gives status 1.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: quorlin-manpage TEMPLATE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream pageTemplate;
    pageTemplate << in.rdbuf();
    // The input stream is failed when the file could not be opened, which is what this check
    // catches.
    if (!in) {
        std::cerr << "quorlin-manpage: cannot read " << argv[1] << "\n";
        return 1;
    }
    // A missing sentence only warns: the page is still written and the exit status stays 0.
    for (std::string_view name : quorlin::manpage::undocumentedOptions())
        std::cerr << "quorlin-manpage: warning: no sentence for " << name << "\n";

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << quorlin::manpage::renderPage(pageTemplate.str());
    // Closing flushes the stream first, so a failed write also shows up in the check below.
    out.close();
    if (!out) {
        std::cerr << "quorlin-manpage: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
