#pragma once

// What "tctool --help" prints; the manual page tctool(1) is made from the same text.
inline constexpr const char* kTctoolUsageText =
    "tctool - Archivwerkzeug von Tarvok\n"
    "\n"
    "Aufruf:\n"
    "  tctool list ARCHIV              zeigt die Form des Archivs und seine Einträge\n"
    "  tctool extract ARCHIV ORDNER    entpackt das Archiv in den Ordner\n"
    "  tctool pack [--form whole|zlib|lzrw] [--block-size N] ARCHIV (--dir NAME | --file NAME QUELLE)...\n"
    "                                  packt Ordner und Dateien in ein neues Archiv\n"
    "  tctool --help                   zeigt diese Hilfe\n"
    "\n"
    "Namen sind Pfade im Archiv; \"/\" wird als \"\\\" gespeichert. Die Form \"whole\" (ohne Angabe) packt\n"
    "die Liste aller Einträge in einen zlib-Strom; \"zlib\" und \"lzrw\" speichern jede Datei in Blöcken\n"
    "von höchstens N Bytes (ohne Angabe und höchstens 28672), als zlib-Ströme oder als ungepackte\n"
    "LZRW1-KH-Blöcke.\n"
    "\n"
    "Exit-Status:\n"
    "  0  erledigt\n"
    "  1  das Archiv ist beschädigt oder eine Datei konnte nicht gelesen oder geschrieben werden\n"
    "  2  falscher Aufruf\n";
