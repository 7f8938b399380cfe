/*
 * Lays out a run's scores as one flat list: each group total followed by its parts, then the three
 * overall ratings. Length and order are the same for every run, whatever it measured;
 * CompareScores pairs two lists by index, and ScoreGroupOf derives the groups from the order of
 * the totals.
 */
#include "app/compare/score_list.h"

#include "app/record/rating.h"

namespace tarvok {

std::vector<NamedScore> ScoresOf(const BenchResults& r)
{
    // The names are for display and not unique: "  Durchsatz" stands under both RAM and
    // Festplatte, so a part is told apart by its position.
    std::vector<NamedScore> scores = {
        {"Prozessor", true, r.CpuScore},
        {"  Quicksort", false, r.QuicksortScore},
        {"  ZIP", false, r.ZipScore},
        {"  Bildverarbeitung", false, r.ImageScore},
        {"  Fraktal-Berechnung", false, r.FractalScore},
        {"  Revuze-Dovu-Demo", false, r.MysticWaveScore},
        {"  MP3-Encoding", false, r.Mp3Score},
        {"Grafikkarte", true, r.GpuScore},
        {"  Radial-Blur", false, r.RadialBlurScore},
        {"  Mirrorball", false, r.MirrorballScore},
        {"RAM", true, r.RamScore},
        {"  Durchsatz", false, r.RamThroughputScore},
        {"  Zugriffszeit", false, r.RamLatencyScore},
        {"Festplatte", true, r.DiskScore},
        {"  Durchsatz", false, r.DiskThroughputScore},
        {"  Zugriffszeit", false, r.DiskAccessScore},
        {"  Schreiben", false, r.DiskWriteScore},
        {"  Lesen", false, r.DiskReadScore},
    };
    const auto rating = ComputeOverallRating(r);
    // Without a rating the three rows stay in the list with no value, which keeps the indexes
    // aligned.
    scores.push_back({"Office- & Multimedia-Leistung", true, rating ? std::optional(rating->OfficeScore) : std::nullopt});
    scores.push_back({"3D-Leistung", true, rating ? std::optional(rating->Score3D) : std::nullopt});
    scores.push_back({"Gesamtwertung", true, rating ? std::optional(rating->OverallScore) : std::nullopt});
    return scores;
}

}  // namespace tarvok
