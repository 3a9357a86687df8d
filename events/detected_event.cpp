/*
 * Converts an event's kind to and from its short key, gives the caption shown for it, and checks a
 * detector's settings. A key is matched exactly, so the two key functions must change together.
 * The settings check returns at the first failing rule, so one message comes back even when
 * several values are wrong.
 */
#include "events/detected_event.h"

#include <cmath>

namespace virelo {

std::string_view EventKindKey(EventKind kind) {
    return kind == EventKind::Fast ? "fast" : "slow";
}

std::optional<EventKind> EventKindFromKey(std::string_view key) {
    if (key == "fast")
        return EventKind::Fast;
    if (key == "slow")
        return EventKind::Slow;
    return std::nullopt;
}

std::string_view EventKindCaption(EventKind kind) {
    return kind == EventKind::Fast ? "rapido" : "lento";
}

std::optional<std::string> CheckDetectorSettings(const DetectorSettings& s) {
    // The finite test matters for infinity, which would pass the comparison alone.
    auto positive = [](double value) { return std::isfinite(value) && value > 0; };
    auto notNegative = [](double value) { return std::isfinite(value) && value >= 0; };
    if (!positive(s.baselineSeconds) || s.baselineSeconds > 86400)
        return "La finestra della linea di base deve essere tra 0 e 86400 secondi";
    // Zero volts hands the choice to the noise multiple: 0 V with 4 passes, 0 V with 0 fails, and
    // 0.01 V passes whatever the multiple holds.
    if (!notNegative(s.thresholdVolts) || (s.thresholdVolts == 0 && !positive(s.thresholdNoise)))
        return "La soglia deve essere un numero positivo";
    if (!notNegative(s.minSlopeVoltsPerSecond))
        return "La pendenza minima non può essere negativa";
    if (!notNegative(s.refractorySeconds) || s.refractorySeconds > 3600)
        return "Il tempo refrattario deve essere tra 0 e 3600 secondi";
    if (!positive(s.fastMaxRiseSeconds) || !positive(s.fastMaxHalfWidthSeconds))
        return "I limiti degli eventi rapidi devono essere positivi";
    if (!positive(s.longestEventSeconds) || s.longestEventSeconds > 86400)
        return "La durata massima di un evento deve essere tra 0 e 86400 secondi";
    if (!positive(s.voltRange))
        return "Fondo scala in volt non valido";
    return std::nullopt;
}

}  // namespace virelo
