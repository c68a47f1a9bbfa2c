// A task for tests and benchmarks that stands in for the data-access layer: the
// rows of the current query come from memory (stored rows or a generator), and
// the writer's log and progress records are collected in order.
//
// Columns are declared with AddSourceColumn (a visible column reading one cell
// of the current row) or AddHiddenColumn; the query can be made to fail to open
// and the converter to throw at a chosen row.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DataAccessField.h"
#include "GRXWriter.h"
#include "XException.h"

class MemoryField : public DataAccessField {
public:
    MemoryField(const XString& name, size_t index) : name_(name), index_(index) {}
    XString& GetName() override { return name_; }
    size_t Index() const { return index_; }

private:
    XString name_;
    size_t index_;
};

class MemorySource : public GRXWriter {
public:
    using Row = std::vector<std::string>;
    using Generator = std::function<XString(size_t row, size_t column)>;

    MemorySource() {
        QObject::connect(this, &AppTaskBase::writeLog,
                         [this](int level, const QString& message, const QString& method) {
                             log.push_back(std::to_string(level) + "|" + message.toStdString() + "|" +
                                           method.toStdString());
                         });
        QObject::connect(this, &AppTaskBase::writeProgressIncrement, [this](const QString& message) {
            records.push_back("inc_progress\t" + message.toStdString());
        });
        QObject::connect(this, &AppTaskBase::writeProgressWarning, [this](const QString& message) {
            records.push_back("warn_progress\t" + message.toStdString());
        });
        QObject::connect(this, &AppTaskBase::writeProgress, [this](const QString& type, int total) {
            records.push_back(type.toStdString() + (total >= 0 ? "\t" + std::to_string(total) : ""));
        });
        QObject::connect(this, &AppTaskBase::writeError, [this](const QString& key, const QString& message) {
            records.push_back("error\t" + key.toStdString() + "\t" + message.toStdString());
        });
    }

    // The writer's destructor still logs; the collecting vectors are gone by then.
    ~MemorySource() override { QObject::disconnect(this, nullptr, nullptr, nullptr); }

    // ---- The data ------------------------------------------------------------
    void SetRows(std::vector<Row> rows) {
        rows_ = std::move(rows);
        generator_ = nullptr;
        rowCount_ = rows_.size();
    }
    void SetGenerator(size_t rowCount, Generator generator) {
        rows_.clear();
        generator_ = std::move(generator);
        rowCount_ = rowCount;
    }
    void FailOpen(bool fail) { openFails_ = fail; }
    // The converter throws XException("bad value", 7) on this row (0-based).
    void FailConverterAt(long row) { failRow_ = row; }

    // A visible column showing cell `index` of each row, named headerField in
    // the current header.
    void AddSourceColumn(size_t index, const char* headerField) {
        fields_.emplace_back(new MemoryField(headerField, index));
        AddColumn(fields_.back().get(), headerField, static_cast<ValueConverter>(&MemorySource::CellValue), 0);
        AddField(headerField);
    }
    // A column that writes nothing (no converter, command 0) or a command column.
    void AddHiddenColumn(const char* name, int32_t command = kColumnHidden) {
        fields_.emplace_back(new MemoryField(name, 0));
        AddColumn(fields_.back().get(), name, nullptr, command);
    }
    // Row filter: passes rows whose cell `filterColumn` is not "skip".
    bool NotSkipped() { return Cell(filterColumn) != "skip"; }
    size_t filterColumn = 0;

    // ---- Access for tests ----------------------------------------------------
    void SetParams(const ParamMap& params) {
        params_ = params;
        runParams = &params_;
    }
    void SetUpdateFile(XTextFile* file) { updateFile = file; }
    using BridgeTaskBase::grxFolder;
    using BridgeTaskBase::sisName;
    using BridgeTaskBase::updateDate;
    using BridgeTaskBase::updateDateTime;
    using AppTaskBase::setupSteps;
    using AppTaskBase::lookupTableSteps;
    using AppTaskBase::importSteps;
    using AppTaskBase::periodAttendanceSteps;
    using AppTaskBase::dailyAttendanceSteps;
    using AppTaskBase::progressTotal;
    using GRXWriter::updateMode;
    using GRXWriter::startTime;
    using GRXWriter::exportSource;
    using GRXWriter::schoolName;
    using GRXWriter::nameFormat;
    using GRXWriter::courseKeyInSectionKey;
    using GRXWriter::verify;
    using GRXWriter::showInfo;
    using GRXWriter::gradesDontCreateSections;
    using GRXWriter::attendanceDoesntCreateDates;
    using GRXWriter::termsAreBins;
    using GRXWriter::minimumVersion;
    using GRXWriter::quotes;
    using GRXWriter::maxExpectedTimeSlots;
    using GRXWriter::maxExpectedDays;
    using GRXWriter::maxExpectedPeriods;
    using GRXWriter::maxExpectedTerms;
    using GRXWriter::maxExpectedBins;

    std::vector<std::string> log;      // "level|message|method"
    std::vector<std::string> records;  // progress and error records, TAB-separated
    XString dataSource = "KorvathDSN";
    // What Run does when Execute calls it.
    std::function<bool(ParamMap, int)> onRun;

    bool Logged(const std::string& line) const {
        for (const auto& entry : log)
            if (entry == line) return true;
        return false;
    }

    // ---- The data-access operations ------------------------------------------
    bool Run(ParamMap params, int flags) override { return onRun ? onRun(params, flags) : false; }
    void FilterAttendance(const XDate&, const XDate&) override {}
    void ClearAttendanceFilter() override {}
    void CreateAttendanceFromDB() override {}
    bool OpenTable(bool run) override {
        row_ = rowCount_;
        if (!run || openFails_) {
            PutLog(7, XString("Open table ") + GetTableName() + " failed, skipping.");
            return false;
        }
        return true;
    }
    bool GetFirstRecord() override {
        row_ = 0;
        return row_ < rowCount_;
    }
    bool GetNextRecord() override { return ++row_ < rowCount_; }
    void ClearQuery() override {}
    XString BuildQuery() override { return "SELECT * FROM memory"; }
    XString* GetDataSource() override { return &dataSource; }
    // The current cell's text as stored, as the data layer gives a value's raw text.
    XString GetCurrentFieldText() override {
        return Cell(static_cast<MemoryField*>(GetCurrentColumn()->GetField())->Index());
    }

private:
    XString Cell(size_t column) const {
        if (generator_) return generator_(row_, column);
        const Row& row = rows_[row_];
        return column < row.size() ? XString(row[column].c_str()) : XString();
    }
    XString CellValue() {
        if (failRow_ >= 0 && row_ == static_cast<size_t>(failRow_)) throw XException("bad value", 7);
        auto* field = static_cast<MemoryField*>(GetCurrentColumn()->GetField());
        return Cell(field->Index());
    }

    ParamMap params_;
    std::vector<Row> rows_;
    Generator generator_;
    size_t rowCount_ = 0;
    size_t row_ = 0;
    bool openFails_ = false;
    long failRow_ = -1;
    std::vector<std::unique_ptr<MemoryField>> fields_;
};
