#pragma once
// The holder of the reference tables (never shown): the prefix table, the DX cluster
// nodes and the CB divisions, loaded from the program's folder when it is created.
#include "core/windows/form_window.h"
#include "core/reference_tables.h"

#include <QStringList>
#include <QWidget>

class TForm2 : public zvk::FormWindow<QWidget, &zvk::Forms::Form2>
{
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);

    zvk::StringGrid *StringGrid1; // prefix table, 9 columns
    zvk::StringGrid *StringGrid2; // DX cluster nodes, 3 columns
    zvk::StringGrid *StringGrid3; // CB divisions, 4 columns

    // Loads "dxfile.dat", "divisiones.csv" and "dxclist.qdx" from the program's folder,
    // each on its own; the operator is told which file could not be read.
    void FormCreate();

    // The open log book's tables, which this window holds the grids of.
    const zvk::ReferenceTables &tables() const { return m_tables; }
    // The files that could not be read at the last load.
    const QStringList &missingFiles() const { return m_missing; }

    static QString missingMessage(const QString &file);

private:
    zvk::ReferenceTables &m_tables;
    QStringList m_missing;
};
