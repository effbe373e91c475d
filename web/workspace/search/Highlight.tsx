// A text with the search keyword marked (taken literally, any case).
import { highlightMatches } from './search-rules';

export function Highlight({ text, query }: { text: string; query: string }) {
  return (
    <>
      {highlightMatches(text, query).map((piece, index) =>
        piece.match ? (
          <mark key={index} className="search-keyword-highlight">
            {piece.text}
          </mark>
        ) : (
          <span key={index}>{piece.text}</span>
        ),
      )}
    </>
  );
}
