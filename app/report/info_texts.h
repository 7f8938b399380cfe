/*
 * Holds captions and texts for message boxes as compile-time constants; being inline, they can be
 * included by several source files and still have one definition each.
 */
#pragma once

namespace tarvok {

// Texts of the main window's information messages. Lines are separated by "\r".

// "Technische Infos..." on the Info page.
inline constexpr const char* kTechInfoCaption = "Technische Infos zu Tarvok";
// The compiler joins the adjacent literals without adding anything, so a piece that breaks inside
// a sentence must end in its own space. A "\r" on its own after a finished line gives the blank
// line between the two parts. The shares stated here, 40, 30 and 30 per cent, are the sums of the
// weights printed in the report's processor section: 10 + 15 + 15, 10 + 20, and 30. Changing a
// weight means changing both texts.
inline constexpr const char* kTechInfoText =
    "CPU-Test:\r"
    "Der CPU-Test ist so ausgelegt, daß Integer-Operationen zu 40%, FPU-Operationen zu 30% und SIMD-Operationen zu "
    "30% in die CPU-Bewertung eingehen.\r"
    "Die Integer-Performance wird aus Quicksort, ZIP und Bildverarbeitung gebildet. Quicksort ist Cache-unabhängig, "
    "ZIP und Bildverarbeitung sind sowohl von der Rechenleistung als auch von der Cache-Größe abhängig.\r"
    "Die Fraktal-Berechnung und die Revuze-Dovu-Demo sind die FPU-Tests. Die Fraktal-Berechnung ist "
    "Cache-unabhängig und testet einfache Floating-Point-Operationen wie Subtraktion und Multiplikation. Das hier "
    "berechnete Fraktal ist übrigens der Boden von der Mirrorball-Demo beim Grafikkarten-Test. Die Revuze-Dovu-Demo "
    "testet fast alle Floating-Point-Operationen (+,-,x,/,sin,Wurzel), wobei Sinus und Wurzel die meiste Rechenzeit "
    "beanspruchen. Außerdem spielt hier wieder der Cache eine Rolle.\r"
    "Die SIMD-Leistung (SSE/3DNow) wird beim MP3-Encoding bestimmt. Dazu wird der Gogo-MP3-Encoder verwendet, der "
    "eine performance-optimierte Lame-Version ist.\r"
    "\r"
    "Grafik-Test:\r"
    "Der Radial-Blur-Effekt nutzt eine Alpha-Textur und das Ergebnis ist fast nur von Bandbreite und Füllrate der "
    "Grafikkarte abhängig.\r"
    "Die Mirrorball-Demo nutzt viele verschiedene Technologien: Multitexturing, Environment-Mapping, "
    "Render-to-Texture...    Außerdem werden hier je nach Farbtiefe 32,5 oder 65 MB Texturen erzeugt.";

// "Grafik-Optionen ändern...": shown before the display settings open.
inline constexpr const char* kDisplayHintCaption = "Hinweis";
inline constexpr const char* kDisplayHintText = "Tarvok verwendet OpenGL...";

// When the running desktop offers no display-settings program that could be found.
inline constexpr const char* kNoDisplaySettingsCaption = "Hinweis";
// One "\r" separates the two sentences; none follows the last, so the message does not end in an
// empty line.
inline constexpr const char* kNoDisplaySettingsText =
    "Es wurde kein Programm für die Anzeige-Einstellungen gefunden.\r"
    "Bitte die Bildschirm-Einstellungen über die Systemeinstellungen des Desktops öffnen.";

}  // namespace tarvok
