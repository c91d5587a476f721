#pragma once
// The prefix table shipped in data/, loaded once for the fuzz targets that look calls up
// in it (loading it per input would be most of the run).
#include "core/reference_tables.h"
#include "support/source_paths.h"

namespace zvk::fuzz {

inline ReferenceTables &shippedTables()
{
    static ReferenceTables *t = [] {
        auto *tables = new ReferenceTables;
        tables->loadPrefixes(zvktest::sourceData("/dxfile.dat"));
        return tables;
    }();
    return *t;
}

} // namespace zvk::fuzz
