#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace app {
// One object model for the command-line arguments and the engine's options: a named, typed
// value that can be set from text and shown as text. No locks: command-line arguments are used
// during start-up, options on the reader thread.
enum TRequireCheck : std::uint8_t { rcRequired, rcOptional, rcDisabled };

class TCustomArgument;
using TNotifyEvent = std::function<void(TCustomArgument* ASender)>;

class TCustomArgument {
public:
    TCustomArgument()                                  = default;
    TCustomArgument(const TCustomArgument&)            = delete;
    TCustomArgument& operator=(const TCustomArgument&) = delete;
    virtual ~TCustomArgument()                         = default;

    virtual std::string GetSyntax() const = 0;
    virtual std::string Preview() const;
    virtual std::string GetRequired() const;
    virtual std::string GetRequiredOrOptional() const;
    virtual std::string GetValueAsString() const = 0;
    virtual void        SetValueFromString(const std::string& AValue) = 0;
    // Undoes a refused SetValueFromString when called: puts back the value stored now without
    // reading text, since a stored text need not read back (an empty opponent, a file gone since).
    // The change event runs again only where the refused value already ran it.
    virtual std::function<void()> Restorer() = 0;

    // Lines naming every companion that must be present with this one but is not.
    std::string Check() const;
    void        Require(TCustomArgument* ACustomArgument) { FRequires.push_back(ACustomArgument); }
    std::string GetRequireList() const;
    std::string GetArgumentShortcutAndSyntax() const;

    // Reading the presence marks the argument as used; ExistsNoUsed does not.
    bool Exists() const
    {
        FUsed = true;
        return FExists;
    }
    void SetExists(bool AValue) { FExists = AValue; }
    bool ExistsNoUsed() const { return FExists; }
    bool RequiredNotFound() const { return !FExists && FRequireCheck == rcRequired; }

    const TNotifyEvent& OnChange() const { return FOnChange; }
    void                SetOnChange(TNotifyEvent AValue) { FOnChange = std::move(AValue); }
    const std::string&  Description() const { return FDescription; }
    void                SetDescription(const std::string& AValue) { FDescription = AValue; }
    bool                Used() const { return FUsed; }
    void                SetUsed(bool AValue) { FUsed = AValue; }
    const std::string&  Shortcut() const { return FShortcut; }
    void                SetShortcut(const std::string& AValue) { FShortcut = AValue; }
    TRequireCheck       RequireCheck() const { return FRequireCheck; }
    void                SetRequireCheck(TRequireCheck AValue) { FRequireCheck = AValue; }

protected:
    void Changed()
    {
        if (FOnChange)
            FOnChange(this);
    }
    void MarkUsed() const { FUsed = true; }

private:
    TNotifyEvent                  FOnChange;
    std::vector<TCustomArgument*> FRequires;  // not owned
    std::string                   FDescription = "???";
    mutable bool                  FUsed        = false;
    bool                          FExists      = false;
    std::string                   FShortcut;
    TRequireCheck                 FRequireCheck = rcRequired;
};

class TSwitchArgument : public TCustomArgument {
public:
    TSwitchArgument() { SetRequireCheck(rcOptional); }

    std::string GetSyntax() const override { return ""; }
    std::string GetRequired() const override { return ""; }
    std::string GetRequiredOrOptional() const override { return ""; }
    std::string GetValueAsString() const override { return FValue ? "true" : "false"; }
    void        SetValueFromString(const std::string& AValue) override;
    std::function<void()> Restorer() override
    {
        return [this, value = FValue] { SetValue(value); };
    }

    bool Value() const { return FValue; }
    void SetValue(bool AValue);
    bool DefaultValue() const { return FDefaultValue; }
    void SetDefaultValue(bool AValue) { FDefaultValue = AValue; }

private:
    bool FValue        = false;
    bool FDefaultValue = false;
};

class TStringArgument : public TCustomArgument {
public:
    std::string GetSyntax() const override { return "<text>"; }
    std::string GetValueAsString() const override { return Value(); }
    void        SetValueFromString(const std::string& AValue) override { SetValue(AValue); }
    // A text is refused by its change event or, for paths, before any event: the engine still
    // holds the old one, so it is put back silently.
    std::function<void()> Restorer() override
    {
        return [this, value = FValue] { StoreSilently(value); };
    }

    const std::string& Value() const
    {
        MarkUsed();
        return FValue;
    }
    void               SetValue(const std::string& AValue);
    const std::string& DefaultValue() const { return FDefaultValue; }
    void               SetDefaultValue(const std::string& AValue) { FDefaultValue = AValue; }

protected:
    // Paths are stored without a change event.
    void StoreSilently(const std::string& AValue) { FValue = AValue; }

private:
    std::string FDefaultValue;
    std::string FValue;
};

class TFileNameArgument : public TStringArgument {
public:
    std::string GetSyntax() const override { return "<filename>"; }
    void        SetValueFromString(const std::string& AValue) override;

    bool MustExists() const { return FMustExists; }
    void SetMustExists(bool AValue) { FMustExists = AValue; }

private:
    bool FMustExists = true;
};

class TDirectoryArgument : public TStringArgument {
public:
    std::string GetSyntax() const override { return "<directory>"; }
    void        SetValueFromString(const std::string& AValue) override;

    bool MustExists() const { return FMustExists; }
    void SetMustExists(bool AValue) { FMustExists = AValue; }

private:
    bool FMustExists = true;
};

class TNumericalSet {
public:
    virtual ~TNumericalSet()                                = default;
    virtual bool        Contains(std::int64_t ANumber) const = 0;
    virtual std::string Description() const                  = 0;
};

class TNumericalInterval final : public TNumericalSet {
public:
    TNumericalInterval() = default;
    TNumericalInterval(std::int64_t AMinimalValue, std::int64_t AMaximalValue)
        : FMinimalValue(AMinimalValue), FMaximalValue(AMaximalValue)
    {
    }

    bool Contains(std::int64_t ANumber) const override
    {
        return FMinimalValue <= ANumber && ANumber <= FMaximalValue;
    }
    // "Interval [1..512]", numbers with digit grouping.
    std::string Description() const override;

    std::int64_t MinimalValue() const { return FMinimalValue; }
    void         SetMinimalValue(std::int64_t AValue) { FMinimalValue = AValue; }
    std::int64_t MaximalValue() const { return FMaximalValue; }
    void         SetMaximalValue(std::int64_t AValue) { FMaximalValue = AValue; }

private:
    std::int64_t FMinimalValue = INT64_MIN;
    std::int64_t FMaximalValue = INT64_MAX;
};

class TNumericArgument : public TCustomArgument {
public:
    std::string GetSyntax() const override;
    std::string GetValueAsString() const override;
    // Stores the number even when the set refuses it, then raises the range error.
    void SetValueFromString(const std::string& AValue) override;
    std::function<void()> Restorer() override
    {
        return [this, value = FValue] { SetValue(value); };
    }

    std::int64_t Value() const
    {
        MarkUsed();
        return FValue;
    }
    void                 SetValue(std::int64_t AValue);
    std::int64_t         DefaultValue() const { return FDefaultValue; }
    void                 SetDefaultValue(std::int64_t AValue) { FDefaultValue = AValue; }
    const TNumericalSet* NumericalSet() const { return FNumericalSet; }
    void                 SetNumericalSet(const TNumericalSet* AValue) { FNumericalSet = AValue; }

private:
    std::int64_t         FValue        = 0;
    const TNumericalSet* FNumericalSet = nullptr;  // not owned
    std::int64_t         FDefaultValue = 0;
};

class TNumericalIntervalArgument : public TNumericArgument {
public:
    TNumericalIntervalArgument() { SetNumericalSet(&FNumericalInterval); }
    TNumericalIntervalArgument(std::int64_t AMinimalValue, std::int64_t AMaximalValue)
        : TNumericalIntervalArgument()
    {
        FNumericalInterval.SetMinimalValue(AMinimalValue);
        FNumericalInterval.SetMaximalValue(AMaximalValue);
    }

    TNumericalInterval&       NumericalInterval() { return FNumericalInterval; }
    const TNumericalInterval& NumericalInterval() const { return FNumericalInterval; }

private:
    TNumericalInterval FNumericalInterval;
};

class TComboArgument : public TCustomArgument {
public:
    // "[a|b|c|]": every caption followed by "|".
    std::string GetSyntax() const override;
    std::string GetValueAsString() const override;
    void        SetValueFromString(const std::string& AValue) override;
    std::function<void()> Restorer() override
    {
        return [this, value = FValue] { SetValue(value); };
    }

    void                            AddCaption(const std::string& ACaption) { FCaptions.push_back(ACaption); }
    const std::vector<std::string>& Captions() const { return FCaptions; }
    std::ptrdiff_t                  Value() const { return FValue; }
    void                            SetValue(std::ptrdiff_t AValue);
    std::ptrdiff_t                  DefaultValue() const { return FDefaultValue; }
    void                            SetDefaultValue(std::ptrdiff_t AValue) { FDefaultValue = AValue; }

private:
    std::vector<std::string> FCaptions;
    std::ptrdiff_t           FValue        = -1;
    std::ptrdiff_t           FDefaultValue = -1;
};

class TButtonArgument : public TCustomArgument {
public:
    std::string GetSyntax() const override { return ""; }
    std::string GetValueAsString() const override { return ""; }
    void        SetValueFromString(const std::string&) override { Changed(); }
    std::function<void()> Restorer() override
    {
        return [] { };
    }
};

// An ordered list of arguments that parses a command line into them, checks them and shows
// them as tables. Refers to its arguments; owns them only when OwnsObjects is set.
class TArguments {
public:
    TArguments()                             = default;
    TArguments(const TArguments&)            = delete;
    TArguments& operator=(const TArguments&) = delete;
    virtual ~TArguments();

    void             Add(TCustomArgument* ACustomArgument) { FArguments.push_back(ACustomArgument); }
    TCustomArgument* Get(std::size_t AIndex) const { return FArguments.at(AIndex); }
    void             DeleteAll();
    void             Clear();
    TCustomArgument* FindByString(const std::string& AArgumentShortcut) const;

    // Parses a full command line, program path first.
    virtual void Parse(const std::string& ACommandLine);
    void         Parse();

    std::string Check() const;
    std::string ShowRequired() const;
    std::string ShowUnused() const;
    void        WriteUnused() const;
    void        WriteToCommonOutput() const;
    void        WriteValuesToCommonOutput() const;

    std::size_t DefinedCount() const { return FArguments.size(); }
    std::size_t ExistsCount() const;
    std::size_t RequiredArgumentCount() const;
    bool        OwnsObjects() const { return FOwnsObjects; }
    void        SetOwnsObjects(bool AValue) { FOwnsObjects = AValue; }

private:
    std::vector<TCustomArgument*> FArguments;
    bool                          FOwnsObjects = false;
};

// Splits a command line (program path first) into name/value pairs by the command-line rules.
struct TArgumentPair {
    std::string Name;
    std::string Value;
};
std::vector<TArgumentPair> SplitCommandLine(const std::string& ACommandLine);
}  // namespace app
