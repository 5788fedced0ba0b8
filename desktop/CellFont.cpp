// Fixed-pitch fonts fitted to a cell height, and the table behind the logic's font handles.
#include "desktop/CellFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <algorithm>
#include <memory>
#include <vector>

namespace desktop {

namespace {

// Fonts are kept for the whole run and left to the end of the process, as the logic expects; they are
// never destroyed, so no font outlives the toolkit's font machinery.
std::vector<std::unique_ptr<CellFont>>& Fonts() {
    static auto* fonts = new std::vector<std::unique_ptr<CellFont>>();
    return *fonts;
}

QFont FixedFace(const std::string& face) {
    QFont font;
    if (!face.empty()) font.setFamily(QString::fromStdString(face));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setKerning(false);
    if (face.empty() || !QFontInfo(font).fixedPitch()) {
        font.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    }
    return font;
}

int CellHeightAt(QFont font, int pixelSize) {
    font.setPixelSize(pixelSize);
    return QFontMetrics(font).height();
}

// The largest pixel size whose ascent plus descent is at most heightPx; 1 when none is.
int FitPixelSize(const QFont& font, int heightPx) {
    int low = 1;
    int high = heightPx;
    while (low < high) {
        int mid = (low + high + 1) / 2;
        if (CellHeightAt(font, mid) <= heightPx) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    return low;
}

}  // namespace

CellFont MakeCellFont(int heightPx, const std::string& face) {
    int height = heightPx > 0 ? std::min(heightPx, MAX_CELL_HEIGHT) : DEFAULT_CELL_HEIGHT;
    CellFont cell;
    cell.font = FixedFace(face);
    cell.font.setPixelSize(FitPixelSize(cell.font, height));
    QFontMetrics metrics(cell.font);
    cell.raw = QRawFont::fromFont(cell.font);
    cell.cellHeight = std::max(height, metrics.height());
    cell.baseline = (cell.cellHeight - metrics.height()) / 2 + metrics.ascent();
    cell.cellWidth = std::max(1, metrics.horizontalAdvance(QLatin1Char('W')));
    cell.leading = std::max(0, metrics.leading());
    for (int byte = 0; byte < 256; ++byte) {
        QList<quint32> glyph = cell.raw.glyphIndexesForString(QString(QChar(byte)));
        cell.glyphs[static_cast<std::size_t>(byte)] = glyph.isEmpty() ? 0 : glyph.first();
    }
    return cell;
}

plat::FontHandle AddFont(CellFont font) {
    Fonts().push_back(std::make_unique<CellFont>(std::move(font)));
    return static_cast<plat::FontHandle>(Fonts().size());
}

const CellFont& FontOf(plat::FontHandle handle) {
    std::vector<std::unique_ptr<CellFont>>& fonts = Fonts();
    if (handle >= 1 && static_cast<std::size_t>(handle) <= fonts.size()) return *fonts[handle - 1];
    static const CellFont* fallback = new CellFont(MakeCellFont(DEFAULT_CELL_HEIGHT, ""));
    return *fallback;
}

}  // namespace desktop
