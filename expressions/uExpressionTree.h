#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "expressions/uBigDecimal.h"
#include "support/uRandomGenerators.h"

namespace app {
// Every expression value is a vector of decimals; a literal is a vector of one, and the
// empty vector means "no value".
using TValue = std::vector<BigDecimal>;

class TExpressionTreeEvaluator;
using TFunctionAddress = TValue (*)(TExpressionTreeEvaluator& AEvaluator, const std::vector<TValue>& AArguments);

// A library function. ArgCount is 0 … 3, or −1 for any number of arguments.
struct TFunction {
    std::string      Name;
    std::string      Group;
    int              ArgCount = 0;
    TFunctionAddress Address  = nullptr;
    std::string      Description;
};

// The library, keyed by the upper-cased name, so that names are case-insensitive.
class TFunctions {
public:
    void             Register(const std::string& AGroup, const std::string& AName, int AArgCount,
                              TFunctionAddress AAddress, const std::string& ADescription);
    const TFunction* Find(const std::string& AName) const;
    std::size_t      Count() const { return FFunctions.size(); }

private:
    std::unordered_map<std::string, TFunction> FFunctions;
};

// The process-wide library, filled on first use (thread safe).
const TFunctions& Functions();
// The functions the operators stand for: "Plus", "Minus", "Mul", "Div", "Power", "Less" …
const TFunction& OperatorFunction(const std::string& AName);
// Concatenates its arguments: a bracket holding several expressions, "(1; 2; 3)".
const TFunction& VectorFunction();

struct TExpressionNode {
    TValue                                        Value;              // a number node
    const TFunction*                              Function = nullptr;  // a function node
    std::string                                   Name;               // as written; also for unknown names
    bool                                          IsFunction = false;
    std::int32_t                                  Depth      = 1;
    std::vector<std::unique_ptr<TExpressionNode>> Arguments;
};

class TExpressionTree {
public:
    TExpressionTree() = default;
    TExpressionTree(const TExpressionTree&)            = delete;
    TExpressionTree& operator=(const TExpressionTree&) = delete;
    ~TExpressionTree();

    std::unique_ptr<TExpressionNode> NewNumberNode(TValue AValue);
    std::unique_ptr<TExpressionNode> NewFunctionNode(const TFunction* AFunction, const std::string& AName);
    void AddFunctionNodeArgument(TExpressionNode& ANode, std::unique_ptr<TExpressionNode> AArgument);

    TExpressionNode* Root() const { return FRoot.get(); }
    void             SetRoot(std::unique_ptr<TExpressionNode> ARoot) { FRoot = std::move(ARoot); }
    std::int64_t     NodeCount() const { return FNodeCount; }
    void             Clear();

private:
    std::unique_ptr<TExpressionNode> FRoot;
    std::int64_t                     FNodeCount = 0;
};

// Evaluates a tree; within one evaluation a function applied to equal arguments is computed
// once, so "Random(6) + Random(6)" adds one number to itself.
class TExpressionTreeEvaluator {
public:
    explicit TExpressionTreeEvaluator(std::unique_ptr<TExpressionTree> ATree);

    TValue Evaluate(const TExpressionNode& ANode);
    // An empty tree gives the empty vector.
    TValue EvaluateRoot();

    TRandomGenerator& RandomGenerator() { return FRandomGenerator; }

private:
    std::unique_ptr<TExpressionTree>        FExpressionTree;
    std::unordered_map<std::string, TValue> FMemo;
    TVyRandomGenerator                      FRandomGenerator;
};
}  // namespace app
