#pragma once
// The reference tables, loaded once at start-up from files in the program's folder, and
// the look-ups over them.
//
// "dxfile.dat", the prefix table, one line per prefix:
//     entity name:CQ zone:ITU zone:continent:latitude:longitude:UTC offset:DXCC:prefix;
// The first eight fields are each closed by ':', the prefix by ';' (anything after it is
// ignored; a line without ';' has an empty prefix). The name is kept as it is; blanks
// are removed from the other fields and tabs from the prefix. Latitude is positive north;
// longitude and UTC offset are positive west / behind UTC.
//
// "divisiones.csv", the 27 MHz ("11M") DX divisions: number,name,continent,locator — the
// locator is the 6 characters after the third ','; blanks are removed from all four.
//
// "dxclist.qdx", the DX cluster nodes: three fields, each closed by ';'.
//
// Each table is a grid that starts with one empty row and gets one row per line of its
// file (blank lines included), so a file of n lines gives n + 1 rows, the last one empty.
// Files are read whole: a byte-order mark selects UTF-8 or UTF-16, otherwise Windows-1252.
//
// A prefix line whose prefix is "=CALL" (the country file's mark) stands for that whole
// call only. The entity look-up takes, in this order: the whole call's line; for a
// portable call ("EA8/DL1ABC", "DL1ABC/EA8") the entity of its location part (the shorter
// of its first two parts, leaving out /P, /M, /MM, /AM, /QRP and a lone call-area digit),
// else its home call's; otherwise the longest of the call's first 5..1 characters that
// equals a prefix (letter case ignored; among equal prefixes the row nearest the top
// wins). KG4 is Guantanamo Bay's only for calls of KG4 and a two-letter suffix. It runs
// on a hash index built at load time, with every row's answers prepared then, because
// imports and the cluster window call it hundreds of thousands of times.
#include "platform/string_grid.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace zvk {

// The answer of a look-up, in this order. All empty when nothing matches.
struct datosindi
{
    QString prefijo, nombre, itu, cq, conti, locator, lati, longi, huso, dxcc;

    static constexpr int kFields = 10;
    static const std::array<const char *, kFields> kNames; // "prefijo" ... "dxcc"
    const QString &field(int i) const;
    bool isEmpty() const;
    bool operator==(const datosindi &) const = default;
};

// The sign of a number text turned: every '-' removed when it has one, otherwise '-' put
// in front ("0" becomes "-0", "" becomes "-").
QString turnSign(QStringView text);

// The division number of a CB call: the decimal digits it begins with, looking at its
// first three characters at most (leading blanks skipped); 0 when it begins otherwise.
int damedivision(QStringView indi);

// Local time "hh:nn" at a UTC offset (hours, ahead of UTC positive, with its fraction:
// 5.5 is 5:30, 5.75 is 5:45, -3.5 is -3:30), wrapped into the day. nullopt when the offset
// is not a number.
std::optional<QString> damehoralocal(QStringView huso, const QDateTime &utcNow);

class ReferenceTables
{
public:
    static constexpr const char *kPrefixFile = "dxfile.dat";
    static constexpr const char *kDivisionFile = "divisiones.csv";
    static constexpr const char *kClusterFile = "dxclist.qdx";

    ReferenceTables();
    ReferenceTables(const ReferenceTables &) = delete;
    ReferenceTables &operator=(const ReferenceTables &) = delete;

    // Loads the three files of `folder`, each on its own: a file that cannot be read
    // leaves its table empty and does not stop the others. Returns the names of the files
    // that could not be read, in load order.
    QStringList loadFolder(const QString &folder);

    // Each loader replaces its table; false (with a reason) when the file cannot be read.
    bool loadPrefixes(const QString &path, QString *error = nullptr);
    bool loadDivisions(const QString &path, QString *error = nullptr);
    bool loadClusters(const QString &path, QString *error = nullptr);
    // The same from lines already read.
    void setPrefixLines(const QStringList &lines);
    void setDivisionLines(const QStringList &lines);
    void setClusterLines(const QStringList &lines);

    // The tables (prefix table 9 columns, cluster nodes 3, divisions 4).
    const StringGrid &prefixes() const { return m_prefixes; }
    const StringGrid &clusters() const { return m_clusters; }
    const StringGrid &divisions() const { return m_divisions; }
    StringGrid &prefixes() { return m_prefixes; }
    StringGrid &clusters() { return m_clusters; }
    StringGrid &divisions() { return m_divisions; }

    // Row of the prefix table that a call matches, or -1.
    int findPrefixRow(QStringView call) const;

    // A call's home call and location part ("DL1ABC/EA8": DL1ABC and EA8; "EA8ABC/P":
    // EA8ABC and none); a lone call-area digit ("UA9ABC/6": '6'); and whether the station
    // is at sea or in the air ("/MM", "/AM"), in no entity at all. Marks of how a station
    // works ("/P", "/M", "/QRP", and after the home call a rover's "/R", "/R1") are no
    // location.
    struct CallParts
    {
        QStringView base;
        QStringView location;
        QChar area;
        bool noEntity = false;
    };
    static CallParts callParts(QStringView call);

    // The answers below stay valid until the table is loaded again.
    // The main window's look-up: longitude and offset with their signs turned (east and
    // ahead of UTC positive), the locator of the entity's position (empty when the row's
    // position is not a number).
    const datosindi &damedatosindi(QStringView call) const;
    // The imports' copy: the row's columns unchanged, no locator.
    const datosindi &damedatosindiRaw(QStringView call) const;
    // The cluster window's copy: columns unchanged, the locator as the main look-up has it.
    const datosindi &damedatosindiCluster(QStringView call) const;

    // The CB division of an "11M" call. `prefijo` and `dxcc` are the division number,
    // name and continent "N/A" and locator empty when the number is not in the table (the
    // last row with the number wins); `lati`/`longi` are the locator's position (empty
    // when it names none); `itu`, `cq` and `huso` come from the prefix row whose entity
    // name equals the division's name (case and blanks ignored), else "N/A", "N/A", "".
    datosindi datosdivision(QStringView call) const;

private:
    void rebuildPrefixIndex();
    void rebuildDivisionIndex();
    int probe(std::uint64_t key) const;
    int exactRow(QStringView call) const;
    // The longest prefix of `call`; `wholeCall` applies the KG4 rule.
    int prefixRow(QStringView call, bool wholeCall = true) const;

    StringGrid m_prefixes;
    StringGrid m_clusters;
    StringGrid m_divisions;

    // Prepared answers, one per prefix-table row.
    std::vector<datosindi> m_main, m_raw, m_cluster;

    // Open-addressing index of prefixes of 1..5 characters packed into 64 bits.
    std::vector<std::uint64_t> m_keys;
    std::vector<std::int32_t> m_rows;
    std::uint64_t m_mask = 0;
    int m_shift = 64;
    // Prefixes with characters too wide to pack.
    QHash<QString, int> m_widePrefixes;
    // Whole calls ("=4U1UN" lines), upper case, without the mark; the upper row wins.
    QHash<QString, int> m_exactCalls;

    QHash<QString, int> m_divisionByNumber; // last row wins
    QHash<QString, int> m_entityByName;     // first row wins; key without blanks, upper case
};

} // namespace zvk
