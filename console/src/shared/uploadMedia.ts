import { apiRequest } from '../api/client';

export interface UploadResult {
  url: string;
}

/**
 * Uploads one image; the caller attaches the returned url to its own record.
 * The form is handed over unchanged so the platform writes the multipart type
 * and boundary.
 */
export function uploadMedia(file: File, propertyId?: string): Promise<UploadResult> {
  const form = new FormData();
  form.append('file', file, file.name);
  return apiRequest<UploadResult>('/admin/media/upload', {
    method: 'POST',
    body: form,
    isForm: true,
    query: { propertyId },
  });
}
