// Fixed-pitch fonts fitted to a cell height, and the table behind the logic's font handles.
#include "qt/CellFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <algorithm>
#include <memory>
#include <vector>

namespace qtui {

namespace {

// Fonts are kept until the logic releases them, the last ones to the end of the process; the table
// itself is never destroyed, so no font outlives the toolkit's font machinery.
std::vector<std::unique_ptr<CellFont>>& Fonts() {
    static auto* fonts = new std::vector<std::unique_ptr<CellFont>>();
    return *fonts;
}

// Faces tried, in order, after the requested one: the common fixed faces whose letters fill most of
// their cell, as Lucida Console does; then the system's fixed font.
constexpr const char* FALLBACK_FACES[] = {"DejaVu Sans Mono", "Liberation Mono", "Courier New"};

// Whether the family exists and every character of it is as wide as every other.
bool IsFixedPitch(const QString& family) {
    if (family.isEmpty() || !QFontDatabase::hasFamily(family)) return false;
    QFont font(family);
    font.setPixelSize(DEFAULT_CELL_HEIGHT);
    QFontMetrics metrics(font);
    int width = metrics.horizontalAdvance(QLatin1Char('W'));
    for (char c : {'i', 'm', '.', '1'})
        if (metrics.horizontalAdvance(QLatin1Char(c)) != width) return false;
    return true;
}

QString FixedFamily(const std::string& face) {
    QString requested = QString::fromStdString(face);
    if (IsFixedPitch(requested)) return requested;
    for (const char* fallback : FALLBACK_FACES)
        if (IsFixedPitch(QString::fromLatin1(fallback))) return QString::fromLatin1(fallback);
    QString system = QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
    if (IsFixedPitch(system)) return system;
    for (const QString& family : QFontDatabase::families())
        if (QFontDatabase::isFixedPitch(family)) return family;
    return system;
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

QFont FixedFace(const std::string& face) {
    QFont font(FixedFamily(face));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setKerning(false);
    // Stems on whole pixels, so that text is crisp in the configured colour.
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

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

void ReleaseFont(plat::FontHandle handle) {
    std::vector<std::unique_ptr<CellFont>>& fonts = Fonts();
    if (handle >= 1 && static_cast<std::size_t>(handle) <= fonts.size()) fonts[handle - 1].reset();
}

const CellFont& FontOf(plat::FontHandle handle) {
    std::vector<std::unique_ptr<CellFont>>& fonts = Fonts();
    if (handle >= 1 && static_cast<std::size_t>(handle) <= fonts.size() && fonts[handle - 1])
        return *fonts[handle - 1];
    static const CellFont* fallback = new CellFont(MakeCellFont(DEFAULT_CELL_HEIGHT, ""));
    return *fallback;
}

}  // namespace qtui
