/*
 * Keeps a registry of functions, builds expression trees from number and function nodes, and
 * evaluates them. Evaluation runs depth first: a node's arguments are computed, then its function
 * is called with them, and the result is stored in FMemo so that equal calls within one run are
 * computed once. Nodes own their arguments but only point to their TFunction, which must therefore
 * outlive the tree.
 */
#include "expressions/uExpressionTree.h"

#include "support/uTextUtilities.h"

namespace app {
void TFunctions::Register(const std::string& AGroup, const std::string& AName, int AArgCount,
                          TFunctionAddress AAddress, const std::string& ADescription)
{
    // The upper-case key makes lookup ignore case; registering a name again, in whatever case,
    // replaces the earlier entry.
    FFunctions[UpperCase(AName)] = TFunction { AName, AGroup, AArgCount, AAddress, ADescription };
}

const TFunction* TFunctions::Find(const std::string& AName) const
{
    const auto found = FFunctions.find(UpperCase(AName));
    return found == FFunctions.end() ? nullptr : &found->second;
}

TExpressionTree::~TExpressionTree()
{
    Clear();
}

void TExpressionTree::Clear()
{
    // Iteratively, so that a long chain of operations cannot exhaust the stack on the way out.
    std::vector<std::unique_ptr<TExpressionNode>> pending;
    if (FRoot)
        pending.push_back(std::move(FRoot));
    while (!pending.empty()) {
        std::unique_ptr<TExpressionNode> node = std::move(pending.back());
        pending.pop_back();
        // Moving the arguments out leaves the node with null pointers, so destroying it at the end
        // of this pass does not recurse into its subtree.
        for (auto& argument : node->Arguments)
            pending.push_back(std::move(argument));
    }
    FNodeCount = 0;
}

std::unique_ptr<TExpressionNode> TExpressionTree::NewNumberNode(TValue AValue)
{
    auto node   = std::make_unique<TExpressionNode>();
    node->Value = std::move(AValue);
    ++FNodeCount;
    return node;
}

std::unique_ptr<TExpressionNode> TExpressionTree::NewFunctionNode(const TFunction* AFunction, const std::string& AName)
{
    auto node        = std::make_unique<TExpressionNode>();
    node->Function   = AFunction;
    node->Name       = AName;
    node->IsFunction = true;
    ++FNodeCount;
    return node;
}

void TExpressionTree::AddFunctionNodeArgument(TExpressionNode& ANode, std::unique_ptr<TExpressionNode> AArgument)
{
    // Depth is not passed on to nodes further up, so an argument must have its own arguments
    // before it is attached here. It must not be null.
    ANode.Depth = std::max(ANode.Depth, AArgument->Depth + 1);
    ANode.Arguments.push_back(std::move(AArgument));
}

TExpressionTreeEvaluator::TExpressionTreeEvaluator(std::unique_ptr<TExpressionTree> ATree)
    : FExpressionTree(std::move(ATree))
{
}

TValue TExpressionTreeEvaluator::EvaluateRoot()
{
    FMemo.clear();
    if (!FExpressionTree || FExpressionTree->Root() == nullptr)
        return {};
    return Evaluate(*FExpressionTree->Root());
}

TValue TExpressionTreeEvaluator::Evaluate(const TExpressionNode& ANode)
{
    if (!ANode.IsFunction)
        return ANode.Value;
    if (ANode.Function == nullptr)
        return {};
    std::vector<TValue> arguments;
    arguments.reserve(ANode.Arguments.size());
    for (const auto& argument : ANode.Arguments)
        arguments.push_back(Evaluate(*argument));
    const TFunction& function = *ANode.Function;
    // A negative ArgCount accepts any number of arguments. The arguments are already evaluated, so
    // an error in one of them is raised before a wrong count.
    if (function.ArgCount >= 0 && static_cast<std::size_t>(function.ArgCount) != arguments.size())
        throw EMathError("Invalid number of function arguments.");
    // The key spells out the function and every argument exactly, whether it is exact too
    // ("1.0" and "1" may differ, which only costs a second computation).
    std::string key = function.Name;
    // Parentheses enclose each argument and semicolons end its items, so one list of two values
    // and two single values get different keys. 1.5 and 2 as two arguments give "(fe1;)(2e0;)":
    // the unscaled value in hex, then the scale.
    for (const TValue& argument : arguments) {
        key += '(';
        for (const BigDecimal& item : argument)
            key += item.Unscaled().get_str(16) + 'e' + std::to_string(item.Scale()) + (item.Inexact() ? "~" + std::to_string(item.ErrorExponent()) + ';' : std::string(";"));
        key += ')';
    }
    const auto found = FMemo.find(key);
    if (found != FMemo.end())
        return found->second;
    // If the function throws, nothing is stored for this key.
    TValue result = function.Address(*this, arguments);
    FMemo.emplace(std::move(key), result);
    return result;
}
}  // namespace app
