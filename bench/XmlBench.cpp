/*
 * Measures XmlNode over a generated table of about 1 MB: parsing the whole file, walking every row
 * while reading its attributes, and selecting one row with an XPath predicate. DataTable is
 * created once, by Table(). It writes Data/Item.xml into a temporary folder and points the game
 * folder there. Each benchmark calls Table() before loading, so the file and folder exist by then.
 * The destructor resets the game folder to "." before removing the temporary one.
 */
#include "platform/DataPath.h"
#include "xml/AttrNames.h"
#include "xml/XmlNode.h"
#include "xml/XmlNodeList.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace vorn2 {
namespace {

// A data table of about 1 MB in a temporary game folder, shaped like the
// item and skill tables: many rows of numeric and text attributes.
class DataTable {
public:
    static constexpr int Rows = 6000;

    DataTable()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorn2-bench-XXXXXX").string();
        // Without the folder there is nothing to measure, so the run stops.
        if (!mkdtemp(pattern.data()))
            std::abort();
        folder = pattern;
        std::filesystem::create_directories(folder / "Data");
        std::ofstream file(folder / "Data/Item.xml", std::ios::binary);
        file << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<Item>\n";
        for (int i = 0; i < Rows; ++i) {
            // Each row is one Wepon element with one Plane child. The name is fixed code page 932
            // bytes followed by the row number. color is i*4099 in hex (row 1 gives 0x1003), atc
            // is i%50 plus ".5" (row 3 gives "3.5"), and the icon is at x = i%16*32, y = i/16*32
            // (row 17 gives 32, 32).
            file << "  <Wepon id=\"" << i << "\" name=\"\x83\x56\x83\x87\x81\x5B\x83\x67\x83\x5C\x81\x5B\x83\x68" << i
                 << "\" type=\"" << i % 7 << "\" atc=\"" << i % 50 << ".5\" def=\"" << i % 13 << "\" price=\""
                 << i * 10 << "\" color=\"0x" << std::hex << i * 4099 << std::dec
                 << "\" help=\"\x8C\x95\x82\xC5\x82\xB7\x81\x42\">\n    <Plane name=\"icon\" x=\"" << i % 16 * 32
                 << "\" y=\"" << i / 16 * 32 << "\" w=\"32\" h=\"32\"/>\n  </Wepon>\n";
        }
        file << "</Item>\n";
        // The write position after the last row is the file's size in bytes, which BM_XmlLoad
        // reports as throughput.
        size = static_cast<int64_t>(file.tellp());
        SetGameFolder(folder);
    }
    ~DataTable()
    {
        SetGameFolder(".");
        std::filesystem::remove_all(folder);
    }

    int64_t size = 0;

private:
    std::filesystem::path folder;
};

DataTable& Table()
{
    static DataTable table;
    return table;
}

void BM_XmlLoad(benchmark::State& state)
{
    DataTable& table = Table();
    for (auto _ : state) {
        XmlNode root;
        if (FAILED(root.Load("data/item.xml")))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(state.iterations() * table.size);
}
BENCHMARK(BM_XmlLoad)->Unit(benchmark::kMillisecond);

void BM_XmlWalk(benchmark::State& state)
{
    Table();
    XmlNode root;
    if (FAILED(root.Load("Data/Item.xml")))
        state.SkipWithError("load failed");
    for (auto _ : state) {
        XmlNodeList rows;
        // Gathers all 6000 Wepon rows on each iteration, so selection is part of the figure.
        rows.Select(root, "Wepon");
        int64_t sum = 0;
        for (int i = 0; i < rows.Count(); ++i) {
            XmlNode row = rows.Item(i);
            // Each read value feeds the sum, so no attribute lookup can be dropped as unused.
            sum += row.GetAttrInt(AttrNames::id) + row.GetAttrInt(AttrNames::type) + row.GetAttrInt(AttrNames::def);
            sum += static_cast<int64_t>(row.GetAttrFloat(AttrNames::atc));
            sum += row.GetAttrHex("color");
            sum += static_cast<int64_t>(row.GetAttr(AttrNames::name).size() + row.GetAttr(AttrNames::help).size());
            XmlNode plane;
            if (SUCCEEDED(row.SelectNode(AttrNames::Plane, plane)))
                sum += plane.GetAttrInt(AttrNames::x) + plane.GetAttrInt(AttrNames::w);
        }
        benchmark::DoNotOptimize(sum);
    }
    // Reported per row, with each row counting as one item.
    state.SetItemsProcessed(state.iterations() * DataTable::Rows);
}
BENCHMARK(BM_XmlWalk)->Unit(benchmark::kMillisecond);

void BM_XmlSelectByPredicate(benchmark::State& state)
{
    Table();
    XmlNode root;
    if (FAILED(root.Load("Data/Item.xml")))
        state.SkipWithError("load failed");
    int i = 0;
    for (auto _ : state) {
        // The id cycles through 0..5999, so successive iterations look for different rows.
        std::string xpath = "Wepon[@id='" + std::to_string(i++ % DataTable::Rows) + "']";
        XmlNode row;
        benchmark::DoNotOptimize(root.SelectNode(xpath.c_str(), row));
    }
}
BENCHMARK(BM_XmlSelectByPredicate)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vorn2
