/*
 * Builds two nested canvases, the trace area as a child of the panel, with pixel sizes taken from
 * twips and drawing scales from the trace geometry, and hands both out as one pair of drawing
 * surfaces.
 */
#include "traces/trace_panel.h"

#include "common/twips.h"
#include "common/vb_colour.h"
#include "traces/trace_geometry.h"

namespace virelo {

TracePanel::TracePanel(QWidget* parent) : QWidget(parent) {
    QSize panelSize = TwipsToPixels(kPanelWidthTwips, kPanelHeightTwips);
    panel_ = new Canvas(panelSize, kPanelScaleWidth, kPanelScaleHeight,
                        FromVbColour(vbcolour::kBlack), this);
    panel_->setObjectName(QStringLiteral("Picture2"));
    panel_->setToolTip(QStringLiteral("premi click per andare in Pausa"));
    trace_ = new Canvas(TwipsToPixels(kTraceWidthTwips, kTraceHeightTwips), kTraceWidth,
                        kTraceHeight, FromVbColour(vbcolour::kDarkGreen), panel_);
    trace_->setObjectName(QStringLiteral("Picture1"));
    trace_->move(0, TwipsToPixels(kTraceTopTwips));
    setFixedSize(panelSize);
}

TraceSurfaces TracePanel::surfaces() {
    // The 0 repeats the left edge the constructor moves the trace area to; the two must change
    // together.
    return TraceSurfaces{panel_->surface(), trace_->surface(), 0};
}

}  // namespace virelo
