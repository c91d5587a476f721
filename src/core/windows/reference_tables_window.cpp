/*
 * Holds grids that point into the open log book's reference tables, and loads those tables from
 * the data folder, telling the operator about each file that could not be read.
 */
#include "core/windows/reference_tables_window.h"

#include "core/logbook.h"
#include "core/windows/forms.h"
#include "platform/data_folder.h"
#include "platform/prompter.h"

TForm2::TForm2(QWidget *parent) : FormWindow(parent), m_tables(zvk::app().logBook().tables())
{
    setObjectName(QStringLiteral("Form2"));
    setWindowFlags(Qt::Window); // a window of its own, never shown (not a child of its owner)
    // The grids are pointers into the log book's own tables, not copies, so they see whatever
    // loadFolder puts there.
    StringGrid1 = &m_tables.prefixes();
    StringGrid2 = &m_tables.clusters();
    StringGrid3 = &m_tables.divisions();
}

QString TForm2::missingMessage(const QString &file)
{
    return QStringLiteral("No se ha podido cargar el fichero ") + file
           + QStringLiteral(": las búsquedas que lo usan no darán resultado.");
}

void TForm2::FormCreate()
{
    const zvk::DataFolder *folder = zvk::app().folder;
    // With no data folder an empty root is passed; loadFolder returns the files it could not read.
    m_missing = m_tables.loadFolder(folder ? folder->root() : QString());
    // Marked as loaded even when some files are missing.
    zvk::app().logBook().tablesLoaded = true;
    if (zvk::Prompter *p = zvk::app().prompter)
        for (const QString &f : m_missing)
            p->message(missingMessage(f));
}
