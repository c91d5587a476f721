#pragma once
// The column chooser: which of the log grid's 30 columns are shown. The choice is kept
// under the keys ColCheck1..ColCheck30 ("TRUE"/"FALSE") and applied to the log grid by
// colocacolumnas: every column fitted to its widest text, the unchecked ones hidden.
#include "core/windows/form_window.h"
#include "platform/string_grid.h"

#include <QDialog>
#include <array>
#include <vector>

class QCheckBox;
class QFont;
class QPushButton;
class QWidget;

namespace zvk {
// Fits one column of a grid to its widest text in `font` (title and entry rows
// included): that width plus the grid line width plus 15 pixels.
void AutoSizeCol(StringGrid &grid, const QFont &font, int column);
// The width AutoSizeCol gives a column.
int fittedColWidth(const StringGrid &grid, const QFont &font, int column);
// The widths AutoSizeCol gives the columns listed, worked out together (one per column).
std::vector<int> fittedColWidths(const StringGrid &grid, const QFont &font, const std::vector<int> &columns);
} // namespace zvk

class TForm37 : public zvk::FormWindow<QDialog, &zvk::Forms::Form37>
{
    Q_OBJECT
public:
    explicit TForm37(QWidget *parent = nullptr);

    // Box i (1..30) stands for log column i-1: CheckBox(i).
    QCheckBox *CheckBox(int i) const { return m_boxes[size_t(i - 1)]; }
    QPushButton *SpeedButton1 = nullptr; // "&Guardar"
    QPushButton *SpeedButton2 = nullptr; // "&Cancelar"

    // Reads the stored choice (the default set when ColCheck1 is empty) and applies it.
    void FormCreate();
    void SpeedButton1Click();
    void SpeedButton2Click();
    // Applies the boxes to the grid set with setTarget (the log grid and its widget's font,
    // set at registration), else to the open log book's grid.
    void colocacolumnas();
    void setTarget(zvk::StringGrid *grid, QWidget *fontSource);

    // The captions of the 30 boxes.
    static const std::array<const char *, 30> &captions();

protected:
    void showEvent(QShowEvent *e) override;

private:
    std::array<QCheckBox *, 30> m_boxes{};
    zvk::StringGrid *m_grid = nullptr;
    QWidget *m_fontSource = nullptr;
};
