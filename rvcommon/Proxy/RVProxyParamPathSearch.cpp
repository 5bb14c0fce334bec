/*
 * Turns a typed query into a ranked list of parameter paths with their family values. The query is
 * lower-cased, stripped of diacritics and split into tokens; one container word with its ids is
 * taken out as a child mask, and the remaining tokens are looked up in texts cached per candidate.
 * Candidates outside the mask or lacking a token drop out, and the rest are sorted with the
 * closest texts first. The first search that needs the cache builds it, and later ones reuse it as
 * it stands, while an empty query returns the host's current list without touching it.
 */
#include "RVProxyParamPathSearch.h"

#include "CorvanConstants.h"
#include "RVIDUtils.h"
#include "RVStringUtils.h"

#include <QRegularExpression>

#include <algorithm>

using namespace RVProxyParamConstants;
using namespace RVFamilyUtils;

namespace {

constexpr int kNoDifference = 65535;

// The separator word of "ch 1 and 2" as the localised-string table gives it.
QString localizedAnd()
{
    return CorvanConstants::qLocalizedString(
        QStringLiteral("AND"), QStringLiteral("RVLocalizable"), QString());
}

// The id a one-character container word stands for; 0 when it stands for none.
int idOfLetter(QChar letter, RVProxyParamName container)
{
    const QChar lower = letter.toLower();
    switch (container) {
    case RVPPChannels:
        // Ids 1 and 3 leave 2 for the word "sub", which takeContainerWords handles because it is
        // longer than one letter.
        return lower == QLatin1Char('l') ? 1 : lower == QLatin1Char('r') ? 3 : 0;
    case RVPPPrepros:
        return lower == QLatin1Char('l') ? 1 : lower == QLatin1Char('r') ? 2 : 0;
    case RVPPInputs:
        if (lower >= QLatin1Char('a') && lower <= QLatin1Char('z'))
            return lower.unicode() - QLatin1Char('a').unicode() + 1;
        return 0;
    default:
        return 0;
    }
}

// Finds the first container word, removes it and the ids that follow it, and returns their mask.
unsigned takeContainerWords(QStringList& tokens, RVProxyParamName* container)
{
    // Tried in table order, not query order: "in 2 ch 1" takes out "ch 1" and leaves "in" and "2"
    // as ordinary tokens. Whole tokens are compared, so "input" is no container word.
    static const struct
    {
        const char* word;
        RVProxyParamName name;
    } kContainerWords[] = {{"ch", RVPPChannels}, {"in", RVPPInputs}, {"pre", RVPPPrepros}};

    *container = RVPPUnknown;
    int position = -1;
    for (const auto& entry : kContainerWords) {
        position = tokens.indexOf(QLatin1String(entry.word));
        if (position >= 0) {
            *container = entry.name;
            break;
        }
    }
    if (position < 0)
        return 0;
    tokens.removeAt(position);

    const QString andWord = localizedAnd();
    unsigned mask = 0;
    // position stays put because each removal moves the next token into its place. For "ch 1 & 2
    // gain" the loop consumes 1, & and 2, stops at "gain", and leaves that as the only search
    // token.
    while (position < tokens.size()) {
        // A reference into the list: it must not be read once removeAt has run.
        const QString& token = tokens.at(position);
        if (token == andWord || token == QLatin1String("&")) {
            tokens.removeAt(position);
            continue;
        }
        bool isNumber = false;
        int id = token.toInt(&isNumber);
        if (!isNumber) {
            if (token.size() == 1 && token.at(0).unicode() < 256)
                id = idOfLetter(token.at(0), *container);
            else if (*container == RVPPChannels && token == QLatin1String("sub"))
                id = 2;
            else
                id = 0;
            if (id <= 0)
                break;
        }
        mask |= RVIDMask(id);
        tokens.removeAt(position);
    }
    return mask;
}

} // namespace

RVProxyParamPathSearch::RVProxyParamPathSearch(QObject* parent) : QObject(parent) { }

void RVProxyParamPathSearch::prefetchData()
{
    prefetchedData.clear();
    for (const RVProxyParamPathAndFamily& candidate : qAsConst(paramPathsAndFamilies)) {
        PrefetchedData data;
        data.path = candidate.path;
        data.family = candidate.family;
        // The order of the texts counts, since the lowest matching index breaks ties: the path's
        // text form comes first, then three texts per family, so a candidate with two families has
        // seven.
        data.texts.append(candidate.path.getStringValue());
        const QList<RVDeviceFamily> families
            = RVFamiliesFromMask(static_cast<quint32>(candidate.family));
        for (const RVDeviceFamily family : families) {
            data.texts.append(RVStringUtils::preparedForSearch(RVDeviceFamilyString(family)));
            data.texts.append(RVStringUtils::preparedForSearch(
                candidate.path.getLocalizedNameForFamily(family, true, false)));
            data.texts.append(RVStringUtils::preparedForSearch(
                candidate.path.getLocalizedNameForFamily(family, true, true)));
        }
        prefetchedData.append(data);
    }
}

void RVProxyParamPathSearch::search(const QString& query)
{
    if (query.isEmpty()) {
        emit searchCompleted(paramPathsAndFamilies);
        return;
    }
    // One character gives an empty result, but the signal is still sent, so listeners can clear an
    // earlier list.
    if (query.size() == 1) {
        emit searchCompleted(QList<RVProxyParamPathAndFamily>());
        return;
    }
    if (prefetchedData.isEmpty())
        prefetchData();

    static const QRegularExpression separators(QStringLiteral("(\\s\\n|\\n|\\s+|,|;|\\+)"));
    QStringList tokens
        = RVStringUtils::removeDiacritics(query.toLower()).split(separators, Qt::SkipEmptyParts);
    RVProxyParamName container = RVPPUnknown;
    const unsigned mask = takeContainerWords(tokens, &container);

    QList<SearchScore> scores;
    for (const PrefetchedData& data : qAsConst(prefetchedData)) {
        // A container word without ids, as in "ch gain", leaves the mask at 0 and filters nothing;
        // the word itself is already gone from the tokens.
        if (container != RVPPUnknown && mask != 0
            && !paramPathAndFamilyIsValid({data.path, data.family}, container, mask))
            continue;
        SearchScore score = searchScoreForPrefetchedData(data, tokens);
        if (score.firstTextIndex != kNoMatch)
            scores.append(score);
    }
    // Scores equal in both keys keep no particular order.
    std::sort(scores.begin(), scores.end(), [](const SearchScore& a, const SearchScore& b) {
        if (a.total != b.total)
            return a.total < b.total;
        return a.firstTextIndex < b.firstTextIndex;
    });

    QList<RVProxyParamPathAndFamily> results;
    results.reserve(scores.size());
    for (const SearchScore& score : qAsConst(scores))
        results.append({score.path, score.family});
    emit searchCompleted(results);
}

RVProxyParamPathSearch::SearchScore RVProxyParamPathSearch::searchScoreForPrefetchedData(
    const PrefetchedData& data, const QStringList& tokens) const
{
    SearchScore score;
    score.path = data.path;
    score.family = data.family;
    // Nothing left to look up, as after "ch 1": the zero score counts as a match, so all
    // candidates that passed the mask are listed.
    if (tokens.isEmpty())
        return score;

    score.firstTextIndex = kNoMatch;
    for (const QString& token : tokens) {
        if (token.isEmpty())
            continue;
        if (data.texts.isEmpty()) {
            score.firstTextIndex = kNoMatch;
            score.total = 0;
            return score;
        }
        bool matched = false;
        int bestDifference = kNoDifference;
        for (int index = 0; index < data.texts.size(); ++index) {
            const QString& text = data.texts.at(index);
            if (text.indexOf(token) < 0)
                continue;
            matched = true;
            score.firstTextIndex = qMin(score.firstTextIndex, index);
            // Measures how much of the text the token leaves uncovered: "gain" scores 0 in "gain"
            // and 6 in "input gain".
            bestDifference = qMin(bestDifference, text.size() - token.size());
            // Later texts have higher indexes and cannot beat a difference of 0, so neither
            // minimum could still change.
            if (bestDifference == 0)
                break;
        }
        if (!matched) {
            // One token without a match rejects the candidate, however well the earlier ones did;
            // the partial total goes with it.
            score.firstTextIndex = kNoMatch;
            score.total = 0;
            return score;
        }
        score.total += bestDifference;
    }
    return score;
}

bool RVProxyParamPathSearch::paramPathAndFamilyIsValid(
    const RVProxyParamPathAndFamily& candidate, RVProxyParamName containerName, unsigned mask) const
{
    if (mask == 0 || containerName == RVPPUnknown)
        return true;
    const int id = candidate.path.getIdForChildInContainerNamed(containerName);
    return id > 0 && RVMaskContainsID(mask, id);
}
