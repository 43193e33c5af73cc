#pragma once

#include "platform/vb/currency.h"
#include "platform/vb/variant.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace ado {

// The values of a result, held compactly: numbers in place, short texts in their own cell,
// longer texts and bytes in one buffer, made into the program's values (QString, date-times)
// only when read. A client cursor keeps every row in memory, and this keeps that cheap.
class Cells {
public:
    // The storage of the last result let go is taken up again by the next one to be filled,
    // so that a program running query after query does not ask the system for fresh memory
    // each time.
    Cells();
    ~Cells();
    Cells(Cells&& other) noexcept;
    Cells& operator=(Cells&& other) noexcept;
    Cells(const Cells& other);
    Cells& operator=(const Cells& other);

    size_t size() const { return cells_.size; }
    // Empties it, keeping its storage for the next values.
    void clear() {
        cells_.size = 0;
        buffer_.size = 0;
        values_.clear();
    }

    void appendNull() { push(Tag::Null); }
    void appendInt16(std::int16_t v) { push(Tag::Int16).u.i = v; }
    void appendInt32(std::int32_t v) { push(Tag::Int32).u.i = v; }
    void appendInt64(std::int64_t v) { push(Tag::Int64).u.i = v; }
    void appendDouble(double v) { push(Tag::Double).u.d = v; }
    void appendCurrency(vb::Currency v) { push(Tag::Currency).u.i = v.scaled(); }
    // UTF-8 text; `dateText` when it holds a date-time to read (tsql::readDateTime), shown as
    // text when it does not.
    void appendText(const char* utf8, int length, bool dateText = false);
    void appendBytes(const char* data, int length);
    // Any value, kept as it is.
    void append(const vb::Variant& value);

    vb::Variant value(size_t index) const;
    void set(size_t index, const vb::Variant& value);

private:
    enum class Tag : std::uint8_t {
        Null,
        Int16,
        Int32,
        Int64,
        Double,
        Currency,
        Ascii,  // UTF-8 text of ASCII characters only
        Text,
        DateText,
        Bytes,
        Value
    };
    // A cell's first byte is its Tag, or, for a text of up to 15 bytes held in the cell itself
    // (a user, a workstation, a process name), kInline with what the text is and its length;
    // the text then takes the cell's other 15 bytes. Such a text costs no room in the buffer
    // and is read from where its cell is.
    static constexpr std::uint8_t kInline = 0x80;
    static constexpr std::uint8_t kInlineAscii = 0x40;
    static constexpr std::uint8_t kInlineDate = 0x20;
    static constexpr std::uint8_t kInlineLength = 0x0f;
    static constexpr std::uint32_t kInlineText = 15;
    struct Cell {
        std::uint8_t head = 0;
        char unused[3] = {};
        std::uint32_t length = 0;  // of a text or bytes in the buffer
        union {
            std::int64_t i;
            double d;
            std::uint64_t at;  // offset in the buffer, or index in values_
        } u{};
        const char* inlineText() const { return reinterpret_cast<const char*>(this) + 1; }
        char* inlineText() { return reinterpret_cast<char*>(this) + 1; }
    };
    static_assert(sizeof(Cell) == 16, "a text of kInlineText bytes fills a cell but its head");

    // Storage of plain items that grows in place where the system can (realloc), rather than
    // copying a large result each time it doubles.
    template <typename T>
    struct Block {
        T* data = nullptr;
        size_t size = 0;
        size_t capacity = 0;
        size_t bytes() const { return capacity * sizeof(T); }
        void reserve(size_t items);
        void release() {
            std::free(data);
            data = nullptr;
            size = capacity = 0;
        }
        void swap(Block& other) {
            std::swap(data, other.data);
            std::swap(size, other.size);
            std::swap(capacity, other.capacity);
        }
    };

    Cell& push(Tag tag) {
        if (cells_.size == cells_.capacity) growCells();
        Cell& c = cells_.data[cells_.size++];
        c = Cell{};
        c.head = static_cast<std::uint8_t>(tag);
        return c;
    }
    void growCells();
    // Copies `n` bytes to the end of the buffer; their offset.
    std::uint64_t store(const char* bytes, size_t n);
    Cell stored(const vb::Variant& value);
    void copyFrom(const Cells& other);

    struct Spare {
        ~Spare();
        bool full = false;
        Block<Cell> cells;
        Block<char> buffer;
    };
    // Gives the storage to the spare of this thread when it is free and the storage is not too
    // large, else back to the system.
    void recycle();
    void takeSpare();
    static thread_local Spare spare_;

    // A text read again (a user, a workstation, a process name repeat row after row) shares
    // the QString made for it last time instead of making another: the last short texts read,
    // by a hash of their bytes.
    QString text(const char* bytes, std::uint32_t length, bool ascii) const;
    static vb::Variant dateOrText(const char* utf8, std::uint32_t length);
    static constexpr std::uint32_t kShortText = 32;
    struct Recent {
        std::uint32_t length = 0;
        char bytes[kShortText];
        QString text;
    };
    static constexpr int kRecent = 256;
    mutable std::vector<Recent> recent_;

    Block<Cell> cells_;
    Block<char> buffer_;
    std::vector<vb::Variant> values_;
};

}  // namespace ado
