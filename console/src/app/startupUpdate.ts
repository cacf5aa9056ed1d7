export { runStartupUpdate } from '../updater/startupUpdate';
