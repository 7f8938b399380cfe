#pragma once

namespace tarvok {

// What "tarvok --help" prints.
inline constexpr const char* kHelpText =
    "Tarvok 9.4 - PC-Benchmark\n"
    "\n"
    "Aufruf:\n"
    "  tarvok                          startet das Programmfenster\n"
    "  tarvok --run LISTE [Optionen]   führt Tests ohne Fenster aus und gibt den Bericht aus\n"
    "  tarvok --report-from DATEI.json [--report DATEI]\n"
    "                                  gibt den Bericht eines mit --json gespeicherten Ergebnisses aus\n"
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
    "\n"
    "Fortschritt, Warnungen und Punkte erscheinen auf der Standardfehlerausgabe, der Bericht auf der\n"
    "Standardausgabe. Prozessor- und Grafik-Test öffnen OpenGL-Fenster und brauchen eine grafische\n"
    "Anzeige; --help und --report-from brauchen keine.\n"
    "\n"
    "Exit-Status:\n"
    "  0  alles gelaufen\n"
    "  1  ein Test ist in dieser Version nicht verfügbar oder gescheitert, oder eine Datei konnte\n"
    "     nicht geschrieben werden (der Bericht wird trotzdem ausgegeben)\n"
    "  2  falscher Aufruf oder unlesbare Datei; es läuft kein Test und es wird nichts geschrieben\n";

}  // namespace tarvok
