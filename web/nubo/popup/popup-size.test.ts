import { describe, expect, it } from 'vitest';
import { DEFAULT_POPUP_BOX, popupBox } from './popup-size';

const WINDOW = { width: 1280, height: 800 };

describe('popupBox', () => {
  it.each([
    ['numbers', { width: 480, height: 640 }, WINDOW, { width: 480, height: 640 }],
    ['numeric texts, rounded', { width: '360.6', height: ' 500 ' }, WINDOW, { width: 361, height: 500 }],
    ['a text with an x', '400x300', WINDOW, { width: 400, height: 300 }],
    ['a text with a star', '400 * 300', WINDOW, { width: 400, height: 300 }],
    ['larger than the window: kept inside with a margin', { width: 3000, height: 2000 }, WINDOW, { width: 1232, height: 752 }],
    ['a tiny window: no smaller than the least size', { width: 480, height: 640 }, { width: 200, height: 150 }, { width: 240, height: 200 }],
    ['absent', undefined, WINDOW, DEFAULT_POPUP_BOX],
    ['null', null, WINDOW, DEFAULT_POPUP_BOX],
    ['a side missing', { width: 480 }, WINDOW, DEFAULT_POPUP_BOX],
    ['zero or negative', { width: 0, height: -5 }, WINDOW, DEFAULT_POPUP_BOX],
    ['not a number', { width: 'wide', height: 640 }, WINDOW, DEFAULT_POPUP_BOX],
    ['a list', [480, 640], WINDOW, DEFAULT_POPUP_BOX],
    ['a text that is no size', 'large', WINDOW, DEFAULT_POPUP_BOX],
  ])('%s', (_, popupSize, viewport, want) => expect(popupBox(popupSize, viewport)).toEqual(want));
});
