/*
 * Holds the German help as one literal and cuts the short usage answer out of it, so a change to
 * the list of calls shows in both. UsageText finds its part by two landmarks in the text itself,
 * the heading "Aufruf:" and the first blank line behind it. Whoever edits the text has to keep
 * both: a blank line put between the calls would end the usage answer there, and the same word
 * with its colon further up would move its start.
 */
#pragma once
#include <string>

namespace tarvok {

// What "tarvok --help" prints.
inline constexpr const char* kHelpText =
    "Tarvok 9.4 - PC-Benchmark\n"
    "\n"
    "Aufruf:\n"
    "  tarvok                          startet das Programmfenster\n"
    "  tarvok --run LISTE [Optionen]   führt Tests ohne Fenster aus und gibt den Bericht aus\n"
    "  tarvok --report-from DATEI.json [--report DATEI] [--html DATEI]\n"
    "                                  gibt den Bericht eines mit --json gespeicherten Ergebnisses aus\n"
    "  tarvok --history [--limit N] [--machine TEXT]\n"
    "                                  listet die gespeicherten Läufe, die neuesten zuerst\n"
    "  tarvok --compare A B            stellt zwei Läufe (Nummern aus --history oder --json-Dateien)\n"
    "                                  mit Differenz und Prozent gegenüber\n"
    "  tarvok --ranking [--test TEST]  reiht die Rechner der Ergebnis-Datenbank nach ihrem besten\n"
    "                                  Wert (TEST: cpu, gpu, ram, disk oder all, ohne Angabe all)\n"
    "  tarvok --import DATEI.json...   übernimmt mit --json gespeicherte Läufe, auch anderer Rechner,\n"
    "                                  in die Ergebnis-Datenbank (schon gespeicherte werden übersprungen)\n"
    "  tarvok --export ORDNER [--machine TEXT] [--limit N]\n"
    "                                  schreibt die gespeicherten Läufe als --json-Dateien in den Ordner\n"
    "  tarvok --version                zeigt die Programmversion\n"
    "  tarvok --help                   zeigt diese Hilfe\n"
    "\n"
    "Tests für --run (durch Kommas getrennt, z. B. --run cpu,ram):\n"
    "  cpu    Prozessor\n"
    "  gpu    Grafikkarte\n"
    "  ram    RAM\n"
    "  disk   Festplatte\n"
    "  all    alle vier\n"
    "Die Tests laufen wie bei \"Gesamt\" in der Reihenfolge cpu, gpu, ram, disk. Vorher wird der\n"
    "Rechner wie beim Programmstart vermessen (Speicher, Takt, OpenGL), damit der Block \"Sonstiges\"\n"
    "derselbe ist wie im Fenster.\n"
    "\n"
    "Optionen zu --run (wie auf der Seite \"Optionen\" des Fensters):\n"
    "  --workdir ORDNER       Temp-Verzeichnis für die Daten des Prozessor-Tests\n"
    "                         (ohne Angabe ein neuer, eigener Ordner im temporären Verzeichnis)\n"
    "  --drive ORDNER         Laufwerk für den Festplatten-Benchmark: ein Einhängepunkt wie / oder\n"
    "                         /home (ohne Angabe das Laufwerk des aktuellen Ordners)\n"
    "  --precision 1..10      Genauigkeit von 1 (Schnell) bis 10 (Genau), ohne Angabe 3\n"
    "  --stability LISTE      Stabilitäts-Tests: cpu, ram, disk (durch Kommas getrennt);\n"
    "                         disk nicht zusammen mit --precision 1\n"
    "  --picture NAME         Testbild: Regenbogen (ohne Angabe) oder Orion-Nebel\n"
    "  --json DATEI           speichert alle Messwerte als JSON (für --report-from)\n"
    "  --report DATEI         speichert den Bericht wie \"-> Datei\" im Fenster\n"
    "                         (jede Zeile mit CR LF, im Zeichensatz der Spracheinstellung)\n"
    "  --html DATEI           speichert den Bericht als eine HTML-Datei: mit dem Vergleich zum vorigen\n"
    "                         gespeicherten Lauf desselben Rechners und den Diagrammen der Messreihen\n"
    "                         (auch zu --report-from; ohne grafische Anzeige unsichtbar gezeichnet)\n"
    "  --repeat N             führt die Tests N-mal aus (1 bis 100), zeigt je Wert Median und\n"
    "                         Spanne und schreibt Bericht und Ergebnis des mittleren Durchgangs\n"
    "  --no-store             speichert den Lauf nicht in der Ergebnis-Datenbank\n"
    "\n"
    "Ergebnis-Datenbank (für --run, --history, --compare, --ranking, --import und --export):\n"
    "  Jeder Lauf wird gespeichert, ohne Angabe in ergebnisse.sqlite im Datenordner des Benutzers\n"
    "  (~/.local/share/tarvok). Ist sie nicht erreichbar, wartet der Lauf in ihrer eigenen\n"
    "  Warteschlange (DATEI.warteschlange daneben) und kommt beim nächsten Speichern hinein.\n"
    "  --db ADRESSE           eine andere SQLite-Datei oder eine PostgreSQL-Datenbank für mehrere\n"
    "                         Rechner: postgresql://BENUTZER@RECHNER:PORT/NAME; das Passwort kommt\n"
    "                         aus PGPASSWORD oder ~/.pgpass, nie aus der Adresse\n"
    "  TARVOK_DB              Umgebungsvariable mit derselben Adresse, wenn --db fehlt\n"
    "  --limit N              --history, --export: höchstens N Läufe, die neuesten (ohne Angabe bei\n"
    "                         --history 20, bei --export alle)\n"
    "  --machine TEXT         --history, --export: nur Rechner, deren Name TEXT enthält\n"
    "\n"
    "Fortschritt, Warnungen und Punkte erscheinen auf der Standardfehlerausgabe, der Bericht auf der\n"
    "Standardausgabe. Auf einem Terminal steht der Fortschritt in einer Statuszeile mit Balken,\n"
    "Prozent und Restzeit (ohne Farbe bei NO_COLOR, ohne Steuerzeichen bei TERM=dumb); in einer\n"
    "Datei steht ein sich wiederholender Schritt höchstens einmal je Zehntel. Prozessor- und\n"
    "Grafik-Test öffnen OpenGL-Fenster und brauchen eine grafische Anzeige (X11 oder Wayland, zu\n"
    "wählen mit QT_QPA_PLATFORM=xcb oder wayland); --help und --report-from brauchen keine.\n"
    "\n"
    "Exit-Status:\n"
    "  0  alles gelaufen\n"
    "  1  ein Test ist in dieser Version nicht verfügbar oder gescheitert, oder eine Datei konnte\n"
    "     nicht geschrieben werden (der Bericht wird trotzdem ausgegeben)\n"
    "  2  falscher Aufruf, unlesbare Datei oder Ergebnis-Datenbank; es läuft kein Test und es wird\n"
    "     nichts geschrieben (auch wenn zwei der Dateien dieselbe sind)\n"
    "  130, 143, 129  abgebrochen mit Strg+C, SIGTERM oder SIGHUP: der Festplatten-Test endet beim\n"
    "     nächsten Block und löscht seine Testdatei, gespeichert wird nichts\n";

// The help's "Aufruf:" part, which a mistyped option is answered with.
inline std::string UsageText()
{
    // The constant is a plain character pointer, so it is copied into a string that can be
    // searched and cut. The offsets below count bytes, and a letter such as "ü" takes two of them
    // in UTF-8. Both landmarks are plain ASCII and the cuts fall only at them, so no letter is
    // split.
    const std::string help = kHelpText;
    // The title line has 25 characters and two line breaks follow it, so start is 27. The heading
    // is a precondition: without it find would return npos and substr would throw
    // std::out_of_range.
    const std::size_t start = help.find("Aufruf:");
    // The search begins at start because a blank line follows the title too, at offset 25.
    // Searched from the beginning, the length would be 25 + 1 - 27, which wraps round to a huge
    // unsigned number, and the whole rest of the help would come out. The + 1 keeps the first of
    // the two line breaks, so the answer ends with the line for --help and its line break, without
    // the blank line. With no blank line behind the heading, npos + 1 is 0, the length wraps
    // likewise and the text runs to its end.
    return help.substr(start, help.find("\n\n", start) + 1 - start);
}

}  // namespace tarvok
