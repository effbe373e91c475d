import '@testing-library/jest-dom/vitest';
import 'fake-indexeddb/auto';
import { configure } from '@testing-library/react';

// A wait for something on screen lasts until it shows, bounded by the test's own time (a little less, so
// the wait's own message is the one reported): on a busy machine the first render of a file alone, with
// its first QR code drawn, can take longer than testing-library's one second.
configure({ asyncUtilTimeout: 25_000 });
