// In arc mode the selectors choose each panel's source; in rose mode the
// left panel shows the ADF and the right one the second VOR. A panel shows
// its source only while the source's flag says it gives data.
#include "source_panels.h"

#include "frame/elements.h"
#include "frame/gauge.h"
#include "navigation_display.h"
#include "navigation_display_elements.h"
#include "readout_text.h"

namespace navigation_display {
namespace {

// A flag that is not a number counts as not set.
bool adfFlagSet() { return registered::adfFlag.value < 0.0 || registered::adfFlag.value > 0.0; }
bool secondVorAboveZero() { return registered::vor2Flag.value > 0.0; }
bool secondVorAtLeastOne() { return registered::vor2Flag.value >= 1.0; }

// Which of the identifier readout's two variables holds the source's text:
// the first VOR's or the second's, or the ADF's (token 19) in both.
enum IdentVariable { vorIdent = 0, adfIdent = 1 };

struct PanelSource {
    double picture;       // of both the label and the symbol
    bool (*shows)();      // label and symbol; the identifier is written
    bool (*textStays)();  // the identifier stays shown; the distance shows
    IdentVariable identVariable;
    std::uint32_t colour;  // of the identifier
    bool hasDistance;
};

// The second VOR's identifier and distance need a flag of 1.0 in arc mode,
// while its label and symbol, and all of it in rose mode, need only more
// than 0.0. In arc mode its identifier is thus written from above 0.0 on,
// and hidden again below 1.0.
// clang-format off
const PanelSource firstVor     {0.0, firstVorGivesData,  firstVorGivesData,    vorIdent, white, true};
const PanelSource leftAdf      {1.0, adfFlagSet,         adfFlagSet,          adfIdent, green, false};
const PanelSource rightAdf     {0.0, adfFlagSet,         adfFlagSet,          adfIdent, green, false};
const PanelSource secondVorArc {1.0, secondVorAboveZero, secondVorAtLeastOne, vorIdent, white, true};
const PanelSource secondVorRose{1.0, secondVorAboveZero, secondVorAboveZero,  vorIdent, white, true};
// clang-format on

const PanelSource& leftSource() {
    if (!arcMode()) return leftAdf;
    return LeftSelector == 0.0 ? firstVor : leftAdf;
}

const PanelSource& rightSource() {
    if (!arcMode()) return secondVorRose;
    return RightSelector == 0.0 ? rightAdf : secondVorArc;
}

double sourceIndex(const PanelSource& source) { return source.shows() ? source.picture : noPicture; }

// The colour is set before the text; a hidden identifier keeps its last
// text and colour. The result is the shown text's whole value field.
double identText(gauge::StringElement& readout, const PanelSource& source, double value) {
    double result = value;
    if (source.shows()) {
        gauge::setHidden(readout.header, false);
        readout.foregroundColour = source.colour;
        const gauge::ModuleVariable& ident = readout.variables[source.identVariable];
        writeIdentifier(readout, gauge::textValue(ident), Printer::user32Wsprintf);
        result = ident.value;
    }
    if (!source.textStays()) gauge::setHidden(readout.header, true);
    return result;
}

// A negative distance or one that is not a number hides the readout; 0.0 shows.
double distanceText(gauge::StringElement& readout, const PanelSource& source, double value) {
    const bool shows = source.hasDistance && source.textStays() && value >= 0.0;
    gauge::setHidden(readout.header, !shows);
    if (shows) writeNumber(readout, "%3.1f", value, " NM");
    return value;
}

}  // namespace

double GAUGE_CALL leftSourceIndex(gauge::ModuleVariable*) { return sourceIndex(leftSource()); }
double GAUGE_CALL rightSourceIndex(gauge::ModuleVariable*) { return sourceIndex(rightSource()); }

double GAUGE_CALL leftIdentText(double value) { return identText(leftIdentReadout, leftSource(), value); }
double GAUGE_CALL rightIdentText(double value) { return identText(rightIdentReadout, rightSource(), value); }

double GAUGE_CALL leftDistanceText(double value) {
    return distanceText(leftDistanceReadout, leftSource(), value);
}
double GAUGE_CALL rightDistanceText(double value) {
    return distanceText(rightDistanceReadout, rightSource(), value);
}

}  // namespace navigation_display
