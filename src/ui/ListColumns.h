#pragma once

class QAbstractScrollArea;

namespace ListColumns {

// The width a list's columns share, of which its designed column widths are
// fractions: inside the frame its skin draws, without a vertical scroll bar.
int space(QAbstractScrollArea *list);

} // namespace ListColumns
