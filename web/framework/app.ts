// The application's name and version as the shell reports them.
import { invoke } from './core';

export const getName = () => invoke<string>('plugin:app|name');
export const getVersion = () => invoke<string>('plugin:app|version');
