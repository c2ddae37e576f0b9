// Lists of texts: TStrings, the abstract list every operation that fills or
// reads "a list of texts" takes, and TStringList, the in-memory list that can
// keep itself sorted. Each entry is a text plus an optional object reference
// (TObject*); the list never owns or frees those objects.
// Index errors raise EStringListError; texts compare case-insensitively by the
// locale's collation unless CaseSensitive is set (see LocaleText.h).
#pragma once

#include "common/SystemTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Raised for an index outside the list, a duplicate refused by dupError and an
// insert at a chosen position into a sorted list.
class EStringListError : public Exception {
public:
    using Exception::Exception;
};

// What a sorted TStringList does with a text it already holds.
enum TDuplicates {
    dupIgnore,  // the text is not added again; Add returns the existing index
    dupAccept,  // the text is added (in front of the equal texts)
    dupError    // EStringListError is raised
};

class TStrings : public TObject {
public:
    TStrings() = default;
    ~TStrings() override;
    TStrings(const TStrings&) = delete;
    TStrings& operator=(const TStrings&) = delete;

    // ---- storage primitives, implemented by every concrete list ----
    virtual int Count() const = 0;
    virtual QString Get(int Index) const = 0;
    virtual void Put(int Index, const QString& S);  // default: keeps the object, Delete + InsertObject
    virtual TObject* GetObject(int Index) const;    // default: nullptr
    virtual void PutObject(int Index, TObject* AObject);  // default: ignored
    virtual void Insert(int Index, const QString& S) = 0;
    virtual void InsertObject(int Index, const QString& S, TObject* AObject);
    virtual void Delete(int Index) = 0;
    virtual void Clear() = 0;

    // ---- operations built on the primitives ----
    virtual int Add(const QString& S);                       // appends; returns the new index
    virtual int AddObject(const QString& S, TObject* AObject);
    void Append(const QString& S) { Add(S); }
    void AddStrings(const TStrings& AStrings);  // appends texts and objects of AStrings
    void AddStrings(const QStringList& AStrings);
    virtual void Assign(const TStrings& ASource);  // Clear + AddStrings

    QString Strings(int Index) const { return Get(Index); }
    void SetStrings(int Index, const QString& S) { Put(Index, S); }
    QString operator[](int Index) const { return Get(Index); }
    TObject* Objects(int Index) const { return GetObject(Index); }
    void SetObject(int Index, TObject* AObject) { PutObject(Index, AObject); }

    // First index whose text equals S by CompareStrings (case-insensitive
    // unless the list is case-sensitive), or -1.
    virtual int IndexOf(const QString& S) const;
    int IndexOfObject(const TObject* AObject) const;  // pointer identity, or -1

    // "Name=Value" lines. The name is the text before the first "="; a line
    // without "=" has the whole text as name only for IndexOfName's purpose of
    // not matching (Names() gives the empty text for it).
    QString Names(int Index) const;
    QString ValueFromIndex(int Index) const;  // text after the first "="; empty without "="
    int IndexOfName(const QString& Name) const;  // names compared like IndexOf; -1 if none
    QString Values(const QString& Name) const;   // empty text for an unknown name
    // Sets the value of Name: replaces the line, appends "Name=Value" when the
    // name is new, deletes the line when Value is empty.
    void SetValue(const QString& Name, const QString& Value);

    // All lines, each followed by CR LF (so a non-empty list's text ends with
    // CR LF); the empty list gives the empty text. With TrailingLineBreak false
    // the last line gets no CR LF.
    QString Text() const;
    // Replaces the content by the lines of S, split at CR LF, CR or LF; a final
    // line break adds no empty line; the empty text gives an empty list.
    virtual void SetText(const QString& S);
    bool TrailingLineBreak() const { return FTrailingLineBreak; }
    void SetTrailingLineBreak(bool Value) { FTrailingLineBreak = Value; }

    // Holds change notifications (and a view's repaint) until the outermost
    // EndUpdate. Nesting is counted.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    void Exchange(int Index1, int Index2);
    void Move(int CurIndex, int NewIndex);  // Delete + InsertObject

    // The texts in list order.
    QStringList ToStringList() const;

    // How two texts compare in this list: case-insensitive locale collation
    // here; TStringList honours its CaseSensitive flag.
    virtual int CompareStrings(const QString& S1, const QString& S2) const;

protected:
    // Called when the outermost BeginUpdate starts (true) / EndUpdate ends (false).
    virtual void SetUpdateState(bool Updating) {}
    virtual void ExchangeItems(int Index1, int Index2);  // default: via Get/Put
    void CheckIndex(int Index) const;  // raises EStringListError when out of range

private:
    int FUpdateCount = 0;
    bool FTrailingLineBreak = true;
};

class TStringList : public TStrings {
public:
    TStringList() = default;
    ~TStringList() override;

    int Count() const override { return static_cast<int>(FItems.size()); }
    QString Get(int Index) const override;
    void Put(int Index, const QString& S) override;  // EStringListError on a sorted list
    TObject* GetObject(int Index) const override;
    void PutObject(int Index, TObject* AObject) override;
    void Insert(int Index, const QString& S) override;  // EStringListError on a sorted list
    void InsertObject(int Index, const QString& S, TObject* AObject) override;
    void Delete(int Index) override;
    void Clear() override;

    // Sorted list: inserts at the sorted place (before equal texts) and applies
    // Duplicates. Unsorted: appends.
    int Add(const QString& S) override;
    int AddObject(const QString& S, TObject* AObject) override;

    int IndexOf(const QString& S) const override;  // binary search when sorted

    // Binary search of a sorted list: true when S is held; Index is the first
    // position holding a text equal to S, or the position where S belongs.
    // On an unsorted list the result is undefined, as for the platform list.
    bool Find(const QString& S, int& Index) const;

    // Sorts texts (objects move with their texts) by CompareStrings; stable,
    // so equal texts keep their order.
    virtual void Sort();
    // Sorts by a caller's comparison (list, index1, index2) -> <0, 0, >0; stable.
    void CustomSort(const std::function<int(const TStringList&, int, int)>& Compare);

    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);  // switching on sorts the list
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value);  // re-sorts a sorted list

    int CompareStrings(const QString& S1, const QString& S2) const override;

    // Fired after every change (not while updates are held; once at EndUpdate
    // when something changed) and before every change.
    std::function<void(TObject* Sender)> OnChange;
    std::function<void(TObject* Sender)> OnChanging;

protected:
    void SetUpdateState(bool Updating) override;
    void ExchangeItems(int Index1, int Index2) override;

private:
    struct TStringItem {
        QString FString;
        TObject* FObject = nullptr;  // not owned
    };
    void Changing();
    void Changed();
    void InsertItem(int Index, const QString& S, TObject* AObject);
    int AddSorted(const QString& S, TObject* AObject);

    QList<TStringItem> FItems;
    bool FSorted = false;
    TDuplicates FDuplicates = dupIgnore;  // applies only while sorted
    bool FCaseSensitive = false;
    bool FChangedWhileUpdating = false;  // a change happened under BeginUpdate
};

// Holds a list's updates for a scope: BeginUpdate now, EndUpdate on leaving
// it, also when an exception passes.
class TStringsUpdateHold {
public:
    explicit TStringsUpdateHold(TStrings& AList) : FList(AList) { FList.BeginUpdate(); }
    ~TStringsUpdateHold() { FList.EndUpdate(); }
    TStringsUpdateHold(const TStringsUpdateHold&) = delete;
    TStringsUpdateHold& operator=(const TStringsUpdateHold&) = delete;

private:
    TStrings& FList;
};
